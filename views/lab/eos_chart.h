// The lab's equation of state as a chart for a slide: Z against the packing fraction with
// error bars for each model, Henderson's curve and the published reference points.
#pragma once

#include <vector>

#include "core/lab/sweep.h"
#include "views/chart.h"

/// The chart of the points (any mix of models and packing fractions) of `plan`: each with
/// the error it quotes (EosPoint::Error), the reference marked "(other N)" when one is not
/// for the run's N, and the points' flags in the legend's notes.
chart::Chart EosChart(const std::vector<EosPoint>& points, const SweepPlan& plan);
