#include "views/lab/observables_chart.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "views/lab/sweep_chart.h"

namespace {

// The colours of the two charts, each said once: each quantity has its own, and the two
// charts give theirs in the same order.
constexpr int FirstColour = chart::Blue;      // |Psi6|, the mean free time over Enskog's
constexpr int SecondColour = chart::Green;    // |Psi4|
constexpr int RightColour = chart::Magenta;   // the susceptibility, the diffusion coefficient
constexpr int EnskogColour = chart::DarkGray;  // a theory's line, as Henderson's in eos.png


// The marker of a model's points: the quantity has the colour, the model the shape.
chart::Marker ModelMarker(LabModel model) {
  return model == LabModel::Exact ? chart::Marker::Disc : chart::Marker::Square;
}

// The point measured the observables of sampled configurations.
bool Measured(const EosPoint& p) { return p.Summary.Psi6Samples > 0; }

// Adds a series per model of the quantity that `value` gives each point measuring it (see
// PointsByModel), labelled `label` (and the model, when several have it), and widens [lo, hi]
// to the values with their errors.
void AddQuantity(chart::Chart& c, const std::vector<EosPoint>& points, const std::string& label, int colour,
                 bool right, const std::function<bool(const EosPoint&, chart::Point&)>& value, double& lo, double& hi) {
  const std::vector<ModelPoints> models = PointsByModel(points, value);
  for (const ModelPoints& m : models) {
    chart::Series s{models.size() > 1 ? label + ", " + ModelLegend(m.Model) : label, chart::Style::Points, colour};
    s.marker = ModelMarker(m.Model);
    s.rightAxis = right;
    s.points = m.Points;
    for (const chart::Point& p : s.points) {
      // A value without end is drawn nowhere and an endless error bar to the plot's edges:
      // neither widens the range.
      if (!std::isfinite(p.y)) continue;
      const double error = std::isfinite(p.error) ? p.error : 0.0;
      lo = std::min(lo, p.y - error);
      hi = std::max(hi, p.y + error);
    }
    c.series.push_back(s);
  }
}

// The notes of a chart of `plan`, after a note that nothing was measured if no series shows
// a point.
void AddNotes(chart::Chart& c, const SweepPlan& plan) {
  const bool drawn = std::any_of(c.series.begin(), c.series.end(),
                                 [](const chart::Series& s) { return s.style == chart::Style::Points; });
  if (!drawn) c.notes.push_back("no point measured these");
  const std::vector<std::string> notes = SweepNotes(plan);
  c.notes.insert(c.notes.end(), notes.begin(), notes.end());
}

constexpr double Huge = std::numeric_limits<double>::infinity();

// A quantity of a point's summary that the picture shows as it is: its field, and the field
// of its error (0 where it has none: an error bar only where it is above 0).
struct Field {
  const char* label;
  int colour;
  bool right;  // on the right axis
  double EosResult::*value;
  double EosResult::*error;
};

// Adds each of `fields` (AddQuantity), the points that measured it, widening [lo, hi] or,
// for the right axis, [lo2, hi2].
void AddFields(chart::Chart& c, const std::vector<EosPoint>& points, const std::vector<Field>& fields, double& lo,
               double& hi, double& lo2, double& hi2) {
  for (const Field& f : fields) {
    AddQuantity(c, points, f.label, f.colour, f.right, [&f](const EosPoint& p, chart::Point& at) {
      at = {p.Summary.Packing, p.Summary.*f.value, p.Summary.*f.error};
      return Measured(p);
    }, f.right ? lo2 : lo, f.right ? hi2 : hi);
  }
}

// Fits `axis` from 0 to a little above `high`, the top of its highest error bar; to 1 where
// every value is 0 or none is drawn (FitAxis would centre 0 on the axis, from -1).
void FitFromZero(chart::Axis& axis, double high) { chart::FitAxis(axis, 0, high > 0 ? high * 1.05 : 1); }

}  // namespace

chart::Chart OrderChart(const std::vector<EosPoint>& points, const SweepPlan& plan) {
  chart::Chart c;
  c.title = "Bond order of hard discs";
  c.x = PackingAxis();
  c.y = {"|Ψ6|, |Ψ4|"};
  c.y2 = {"χ6 = N var |Ψ6|"};
  c.legendLeft = true;
  double lo = Huge, high = 0, lo2 = Huge, high2 = 0;
  AddFields(c, points,
            {{"|Ψ6|", FirstColour, false, &EosResult::Psi6, &EosResult::Psi6Error},
             {"|Ψ4|", SecondColour, false, &EosResult::Psi4, &EosResult::Psi4Error},
             {"χ6 (right axis)", RightColour, true, &EosResult::Psi6Susceptibility, &EosResult::Psi6SusceptibilityError}},
            lo, high, lo2, high2);
  AddNotes(c, plan);
  // Both from 0, as order and its fluctuations are, to above the highest error bar.
  FitFromZero(c.y, high);
  FitFromZero(c.y2, high2);
  chart::KeepDataUnderTheLegend(c);
  return c;
}

chart::Chart TransportChart(const std::vector<EosPoint>& points, const SweepPlan& plan) {
  chart::Chart c;
  c.title = "Collisions and diffusion of hard discs";
  c.x = PackingAxis();
  c.y = {"τ / Enskog's τ"};
  c.y2 = {"D = msd/4t"};
  // As wide as Henderson's line in eos.png: a line of one pixel at 1 would lie on the grid's.
  chart::Series enskog{"Enskog", chart::Style::Line, EnskogColour};
  // At every tick, so that the legend keeps the line under it as it keeps the points.
  for (double eta = c.x.from; eta <= c.x.to + 1e-9; eta += c.x.tick) enskog.points.push_back({eta, 1});
  c.series = {enskog};
  double lo = 1, hi = 1, lo2 = Huge, high2 = 0;
  AddQuantity(c, points, "mean free time", FirstColour, false, [](const EosPoint& p, chart::Point& at) {
    const EosResult& r = p.Summary;
    // Enskog's time is the run's figure for its kT, without an error of its own.
    at = {r.Packing, r.MeanFreeTime / r.EnskogFreeTime, r.MeanFreeTimeError / r.EnskogFreeTime};
    return Measured(p) && r.MeanFreeTime > 0 && r.EnskogFreeTime > 0;
  }, lo, hi);
  AddFields(c, points, {{"D (right axis)", RightColour, true, &EosResult::Diffusion, &EosResult::DiffusionError}}, lo,
            hi, lo2, high2);
  AddNotes(c, plan);
  // The ratio about 1, a little room above and below so that no marker sits on the axis; the
  // diffusion coefficient from 0.
  const double pad = 0.1 * (hi - lo);
  chart::FitAxis(c.y, lo - pad, hi + pad);
  FitFromZero(c.y2, high2);
  chart::KeepDataUnderTheLegend(c);
  return c;
}
