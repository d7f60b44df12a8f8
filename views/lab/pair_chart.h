// A point's pair distribution as a chart for a slide: g(r) against r/d with its error band,
// the contact value g(d) marked with its error, and Z from the contact value beside the
// virial Z, so that the structure's check of the pressure is seen with the curve it comes from.
#pragma once

#include "core/lab/sweep.h"
#include "views/chart.h"

/// The chart of `point`'s pair distribution (EosResult::PairG and PairGError of its summary,
/// classes of PairClassWidth from 0): the error band (g +- g_error over each class) under the
/// curve through the classes' centres, the line g = 1 of the ideal gas, the contact value
/// g(d) +- its error as a square at r = d, and in the legend g(d), Z from it (1 + 2 eta g(d))
/// and the virial Z, each with its error, and N and the replicas. r/d runs from 0.5 to 5 for
/// every point (a narrow room's curve ends at its half); g from 0 to above the highest of the
/// band and the contact value, and above that where the legend would hide data under it. A
/// point without classes (no configuration sampled) gets the axes and a note in the legend,
/// and no curve.
chart::Chart PairChart(const EosPoint& point);
