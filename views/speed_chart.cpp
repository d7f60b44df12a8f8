#include "views/speed_chart.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/maxwell.h"
#include "core/sim_state.h"
#include "core/speed_classes.h"

namespace {

// A number to `significant` digits; `keepZeros` keeps the trailing ones ("0.500").
std::string Digits(double value, int significant, bool keepZeros = false) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, keepZeros ? "%#.*g" : "%.*g", significant, value);
  return buffer;
}

}  // namespace

chart::Chart SpeedHistogramChart(int classes) {
  const SimStateRecord& s = SimState;
  const double energy = MeanKineticEnergy();
  const double width = SpeedClassUpper(0, classes) - SpeedClassLower(0, classes);
  const std::vector<int> counts = SpeedClassCounts(classes);

  chart::Chart c;
  c.title = "Speeds of " + std::to_string(s.NumMolecules) + " molecules, step " +
            std::to_string(s.StepNumber);
  c.x = {"speed |v|", 0, 2};
  c.y = {"molecules per class"};
  chart::Series bars{"measured", chart::Style::Bars, chart::LightBlue};
  int highest = 0;
  for (int j = 0; j < classes; ++j) {
    bars.points.push_back({(SpeedClassLower(j, classes) + SpeedClassUpper(j, classes)) / 2,
                           static_cast<double>(counts[j])});
    highest = std::max(highest, counts[j]);
  }
  bars.barWidth = width;
  // The expected count of a class of this width around each speed: N f(v) dv.
  chart::Series curve{"Maxwell-Boltzmann", chart::Style::Line, chart::Red};
  double peak = 0;
  constexpr int kCurvePoints = 200;
  for (int k = 0; k <= kCurvePoints; ++k) {
    const double v = 2.0 * k / kCurvePoints;
    const double expected = s.NumMolecules * MaxwellSpeedDensity(v, energy) * width;
    curve.points.push_back({v, expected});
    peak = std::max(peak, expected);
  }
  c.series = {bars, curve};
  c.notes = {"class width " + Digits(width, 3), "mean energy " + Digits(energy, 3, true)};
  // Room above the tallest bar or the curve's peak for the legend.
  const double top = std::max<double>(highest, peak) * 1.45;
  chart::FitAxis(c.y, 0, top > 0 ? top : 1);
  return c;
}
