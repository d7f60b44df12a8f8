#include "views/lab/eos_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/lab/stats.h"
#include "views/lab/sweep_chart.h"

chart::Chart EosChart(const std::vector<EosPoint>& points, const SweepPlan& plan) {
  chart::Chart c;
  c.title = "Equation of state of hard discs";
  c.x = PackingAxis();
  c.y = {"Z = PA/NkT"};
  c.legendLeft = true;

  double highest = 1, widest = 0.5;
  for (const EosPoint& p : points) {
    // A Z or error without end (not drawn, or a bar to the plot's edge) raises no axis.
    if (std::isfinite(p.Summary.Z + p.Error())) highest = std::max(highest, p.Summary.Z + p.Error());
    widest = std::max(widest, p.Summary.Packing);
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
  // The flags, said plainly beside the legend: the first few points that have them.
  constexpr size_t MostFlagNotes = 4;
  std::vector<std::string> flagNotes;
  size_t flagged = 0;  // points whose flags are noted
  bool otherDiscs = false;
  for (const EosPoint& p : points) {
    const EosResult& r = p.Summary;
    const std::string flags = p.Flags();
    if (!flags.empty() && flagged < MostFlagNotes) {
      ++flagged;
      char where[32];
      std::snprintf(where, sizeof where, "! %s %.2f: ", r.Model == LabModel::Exact ? "exact" : "classic", r.Packing);
      // In lines the legend box holds within the picture: a line that would grow longer than
      // NoteWidth goes on in the next, after a flag's "; ".
      constexpr size_t NoteWidth = 34;
      std::string line = where;
      for (size_t from = 0; from < flags.size();) {
        size_t end = flags.find("; ", from);
        end = end == std::string::npos ? flags.size() : end + 1;
        const std::string flag = flags.substr(from, end - from);
        if (line.size() + flag.size() > NoteWidth && line != where) {
          flagNotes.push_back(line);
          line.assign(1, ' ');  // the next line, indented
        }
        if (line != where) line += ' ';
        line += flag;
        from = end + (end < flags.size() ? 1 : 0);
      }
      flagNotes.push_back(line);
    }
    ReferenceZ known;
    if (!FindReferenceZ(r.Packing, r.Discs, known)) continue;
    otherDiscs = otherDiscs || known.Kind != ReferenceKind::SameDiscs;
    const bool shown = std::any_of(reference.points.begin(), reference.points.end(),
                                   [&](const chart::Point& p) { return p.x == r.Packing; });
    if (!shown) reference.points.push_back({r.Packing, known.Z});
  }
  c.series = {henderson};
  // Each model's Z in its colour, the classic model's under the exact model's.
  const auto z = [](const EosPoint& p, chart::Point& at) {
    at = {p.Summary.Packing, p.Summary.Z, p.Error()};
    return true;
  };
  for (const ModelPoints& m : PointsByModel(points, z)) {
    chart::Series s{ModelLegend(m.Model), chart::Style::Points, m.Model == LabModel::Exact ? chart::Blue : chart::Red};
    s.points = m.Points;
    c.series.push_back(s);
  }
  // Named before it is copied into the chart: a reference of another N (or infinite N) is
  // no target for the measured points, and the legend says so.
  if (otherDiscs) reference.label = "reference (other N)";
  if (!reference.points.empty()) c.series.push_back(reference);
  c.notes = SweepNotes(plan);
  c.notes.insert(c.notes.end(), flagNotes.begin(), flagNotes.end());
  chart::FitAxis(c.y, 0, highest * 1.05);
  // The legend sits over the low-eta corner, where Henderson's curve and the points of a
  // sweep to 0.5 rise: the axis goes up until it hides none of them.
  chart::KeepDataUnderTheLegend(c);
  return c;
}
