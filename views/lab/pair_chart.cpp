#include "views/lab/pair_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/lab/eos.h"

namespace {

// The colours of the chart, each said once.
constexpr int CurveColour = chart::Blue;
constexpr int BandColour = chart::LightCyan;  // pale under the curve, so that the curve stays plain
constexpr int ContactColour = chart::Red;
constexpr int IdealColour = chart::DarkGray;

// [d] The axis's ends, the same for every point so that the pictures of a sweep compare at a
// glance: g is 0 inside contact, some of that shown; the lab measures g out to 5 d at most
// (less in a room narrower than 10 d, whose curve ends at its half).
constexpr double RStart = 0.5, REnd = 5, RTick = 0.5;

}  // namespace

chart::Chart PairChart(const EosPoint& point) {
  const EosResult& r = point.Summary;
  chart::Chart c;
  char title[64];
  std::snprintf(title, sizeof title, "Pair distribution at η = %g", r.Packing);
  c.title = title;
  c.y = {"g(r)"};

  const size_t classes = r.PairG.size();
  const double outer = std::max(REnd, std::ceil(classes * PairClassWidth / RTick - 1e-9) * RTick);
  c.x = {"r/d", RStart, outer, RTick};

  chart::Series band{"± error", chart::Style::Band, BandColour};
  band.barWidth = PairClassWidth;
  chart::Series curve{"g(r)", chart::Style::Line, CurveColour};
  curve.lineWidth = 2;
  double highest = 1;
  for (size_t b = 0; b < classes; ++b) {
    const double centre = PairClassCentre(b);
    const double error = b < r.PairGError.size() ? r.PairGError[b] : 0.0;
    if (centre + PairClassWidth / 2 <= RStart) continue;
    band.points.push_back({centre, r.PairG[b], error});
    curve.points.push_back({centre, r.PairG[b]});
    highest = std::max(highest, r.PairG[b] + error);
  }
  chart::Series ideal{"", chart::Style::Line, IdealColour};
  ideal.lineWidth = 1;
  ideal.points = {{RStart, 1}, {outer, 1}};
  c.series = {ideal};
  if (!curve.points.empty()) {
    c.series.push_back(band);
    c.series.push_back(curve);
  }
  const bool sampled = r.Psi6Samples > 0 && !curve.points.empty();
  if (sampled) {
    chart::Series contact{"g(d) = " + chart::WithError(r.ContactG, r.ContactGError), chart::Style::Points, ContactColour};
    contact.marker = chart::Marker::Square;
    contact.points = {{1.0, r.ContactG, r.ContactGError}};
    c.series.push_back(contact);
    highest = std::max(highest, r.ContactG + r.ContactGError);
    c.notes.push_back("Z contact = " + chart::WithError(r.ZContact, r.ZContactError));
    c.notes.push_back("Z virial  = " + chart::WithError(r.Z, point.Error()));
  } else {
    c.notes.push_back("no configurations sampled");
  }
  std::string size = "N = " + std::to_string(r.Discs);
  if (point.Replicas.size() > 1) size += ", " + std::to_string(point.Replicas.size()) + " replicas";
  c.notes.push_back(size);
  // g from 0 to above the highest of the data, and high enough that the legend in the top
  // right corner hides none of it.
  chart::FitAxis(c.y, 0, highest * 1.05);
  chart::KeepDataUnderTheLegend(c);
  return c;
}
