// The speed histogram of the molecules with the two-dimensional Maxwell-Boltzmann
// distribution drawn over it, as a chart for a slide.
#pragma once

#include "views/chart.h"

/// The chart of SimState's speeds in `classes` classes from 0 to 2 (the speed graph's
/// classes), with the curve of the expected number per class at the measured mean kinetic
/// energy per molecule.
chart::Chart SpeedHistogramChart(int classes);
