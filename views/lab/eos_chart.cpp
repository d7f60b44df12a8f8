#include "views/lab/eos_chart.h"

#include <algorithm>
#include <string>

#include "core/lab/stats.h"

chart::Chart EosChart(const std::vector<EosResult>& results, const EosSettings& settings) {
  chart::Chart c;
  c.title = "Equation of state of hard discs";
  c.x = {"packing fraction η", 0, 0.8, 0.1};
  c.y = {"Z = PA/NkT"};
  c.legendLeft = true;

  double highest = 1, widest = 0.5;
  for (const EosResult& r : results) {
    highest = std::max(highest, r.Z + r.ZError);
    widest = std::max(widest, r.Packing);
  }
  // Henderson's curve over the range measured, a little beyond.
  chart::Series henderson{"Henderson", chart::Style::Line, chart::DarkGray};
  const double end = std::min(widest + 0.03, 0.78);
  constexpr int CurvePoints = 100;
  for (int k = 0; k <= CurvePoints; ++k) {
    const double eta = end * k / CurvePoints;
    henderson.points.push_back({eta, HendersonZ(eta)});
  }
  highest = std::max(highest, HendersonZ(end));

  chart::Series reference{"reference", chart::Style::Points, chart::Black};
  // Drawn last, as a frame: a measured point on its reference stays in sight inside it.
  reference.marker = chart::Marker::Frame;
  chart::Series exact{"exact", chart::Style::Points, chart::Blue};
  chart::Series classic{"classic step", chart::Style::Points, chart::Red};
  for (const EosResult& r : results) {
    (r.Model == LabModel::Exact ? exact : classic).points.push_back({r.Packing, r.Z, r.ZError});
    ReferenceZ known;
    if (!FindReferenceZ(r.Packing, r.Discs, known)) continue;
    const bool shown = std::any_of(reference.points.begin(), reference.points.end(),
                                   [&](const chart::Point& p) { return p.x == r.Packing; });
    if (!shown) reference.points.push_back({r.Packing, known.Z});
  }
  c.series = {henderson};
  if (!classic.points.empty()) c.series.push_back(classic);
  if (!exact.points.empty()) c.series.push_back(exact);
  if (!reference.points.empty()) c.series.push_back(reference);
  c.notes = {"N = " + std::to_string(settings.Discs)};
  const chart::Ticks ticks = chart::ChooseTicks(0, highest * 1.05, 0, true);
  c.y.from = 0;
  c.y.to = ticks.to;
  c.y.tick = ticks.step;
  return c;
}
