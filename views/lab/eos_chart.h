// The lab's equation of state as a chart for a slide: Z against the packing fraction with
// error bars for each model, Henderson's curve and the published reference points.
#pragma once

#include <vector>

#include "core/lab/eos.h"
#include "views/chart.h"

/// The chart of the results (any mix of models and packing fractions) for `settings`.
chart::Chart EosChart(const std::vector<EosResult>& results, const EosSettings& settings);
