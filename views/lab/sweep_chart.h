// What the lab's pictures of a sweep against the packing fraction share (eos.png, order.png,
// transport.png): the packing-fraction axis, the same in each so that they line up; what each
// point gives a picture, gathered by model into a series each; a model's name in a legend;
// and the sweep's notes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/lab/sweep.h"
#include "views/chart.h"

/// The packing-fraction axis of every picture of a sweep: "packing fraction η", 0 to 0.8 in
/// steps of 0.1.
chart::Axis PackingAxis();

/// One model's points of a picture of a sweep [units of the picture's axes].
struct ModelPoints {
  LabModel Model = LabModel::Exact;
  std::vector<chart::Point> Points;
};

/// What `value` makes of each point of `points` (true: it is drawn, at the chart::Point it
/// set), gathered by model in the order the pictures draw them: the classic model's first, the
/// exact model's over them. A model none of whose points is drawn is left out.
std::vector<ModelPoints> PointsByModel(const std::vector<EosPoint>& points,
                                       const std::function<bool(const EosPoint&, chart::Point&)>& value);

/// A model's name in a picture's legend: "exact" or "classic step".
const char* ModelLegend(LabModel model);

/// The notes of a sweep's picture: "N = 256" and, with several seeds, "4 replicas each".
std::vector<std::string> SweepNotes(const SweepPlan& plan);
