/*
 * Sorts a sweep's points into one group per model and supplies the axis, legend names and notes
 * that its charts share.
 */
#include "views/lab/sweep_chart.h"

chart::Axis PackingAxis() { return {"packing fraction η", 0, 0.8, 0.1}; }

std::vector<ModelPoints> PointsByModel(const std::vector<EosPoint>& points,
                                       const std::function<bool(const EosPoint&, chart::Point&)>& value) {
  std::vector<ModelPoints> byModel;
  for (const LabModel model : {LabModel::Classic, LabModel::Exact}) {
    ModelPoints m{model, {}};
    for (const EosPoint& p : points) {
      chart::Point at;
      // The model is compared first, so `value` runs at most once per point.
      if (p.Summary.Model == model && value(p, at)) m.Points.push_back(at);
    }
    // AddQuantity puts the model in its labels when several groups come back, so an empty group
    // would change the legend.
    if (!m.Points.empty()) byModel.push_back(m);
  }
  return byModel;
}

const char* ModelLegend(LabModel model) { return model == LabModel::Exact ? "exact" : "classic step"; }

std::vector<std::string> SweepNotes(const SweepPlan& plan) {
  std::vector<std::string> notes = {"N = " + std::to_string(plan.Settings.Discs)};
  if (plan.Seeds.size() > 1) notes.push_back(std::to_string(plan.Seeds.size()) + " replicas each");
  return notes;
}
