#include "io/lab/eos_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/lab/stats.h"
#include "io/internal/csv.h"
#include "io/text_file.h"

namespace {

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Z with as many decimals as its error bar has up to its second significant digit.
std::string ZWithError(double z, double error) {
  int decimals = 4;
  if (error > 0) decimals = 1 - static_cast<int>(std::floor(std::log10(error)));
  decimals = decimals < 2 ? 2 : (decimals > 6 ? 6 : decimals);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f +- %.*f", decimals, z, decimals, error);
  return buffer;
}

std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string EosTable(const std::vector<EosResult>& results, const EosSettings& settings) {
  std::string out;
  char heading[256];
  std::snprintf(heading, sizeof heading,
                "Equation of state of hard discs: N = %d, %lld collisions measured per point "
                "(%g per disc) after %g per disc, seed %llu\n\n",
                settings.Discs, static_cast<long long>(settings.Collisions),
                2.0 * settings.Collisions / settings.Discs, settings.EquilibrationPerDisc,
                static_cast<unsigned long long>(settings.Seed));
  out += heading;
  out += "model    eta   Z +- error            Henderson  reference  (Z-ref)/err  "
         "energy drift  min r/d\n";
  std::vector<std::string> sources;
  bool otherDiscs = false;
  for (const EosResult& r : results) {
    ReferenceZ reference;
    const bool known = FindReferenceZ(r.Packing, r.Discs, reference);
    std::string line = Pad(LabModelName(r.Model), 9) + Pad(Format("%.2f", r.Packing), 6) +
                       Pad(ZWithError(r.Z, r.ZError), 22) +
                       Pad(Format("%.4f", HendersonZ(r.Packing)), 11);
    if (known) {
      const bool sameDiscs = reference.Kind == ReferenceKind::SameDiscs;
      otherDiscs = otherDiscs || !sameDiscs;
      line += Pad(Format("%.4f", reference.Z) + (sameDiscs ? "" : "*"), 11);
      const double error = std::hypot(r.ZError, reference.Error);
      line += Pad(error > 0 ? Format("%+.1f", (r.Z - reference.Z) / error) : "-", 13);
      bool listed = false;
      for (const std::string& s : sources) listed = listed || s == reference.Source;
      if (!listed) sources.push_back(reference.Source);
    } else {
      line += Pad("-", 11) + Pad("-", 13);
    }
    line += Pad(Format("%+.2e", r.EnergyDrift), 14) + Format("%.12f", r.SmallestRatio);
    if (!r.Complete) line += "  (stopped: no disc moves)";
    out += line + "\n";
  }
  if (!sources.empty()) {
    out += "\nReference:";
    for (size_t k = 0; k < sources.size(); ++k) out += (k ? "; " : " ") + sources[k];
    out += ".\n";
  }
  if (otherDiscs) {
    out += "* for another N than the run's: a finite room's Z differs from it by finite-size\n"
           "  effects (at low density by about -(Z - 1)/N), not by error alone.\n";
  }
  return out;
}

std::string EosCsv(const std::vector<EosResult>& results, const EosSettings& settings) {
  std::string csv = CsvRow({"model", "eta", "discs", "Z", "Z_error", "henderson", "reference",
                            "reference_source", "deviation", "energy_drift", "momentum_drift",
                            "min_r_over_d", "collisions", "collisions_per_disc",
                            "equilibration_collisions", "simulated_time", "seconds",
                            "collisions_per_second", "steps", "speed_chi_square", "speed_dof",
                            "speed_p_value", "speed_samples", "seed", "complete",
                            "reference_error", "reference_discs", "reference_kind"});
  for (const EosResult& r : results) {
    ReferenceZ reference;
    const bool known = FindReferenceZ(r.Packing, r.Discs, reference);
    const double deviationError = std::hypot(r.ZError, reference.Error);
    csv += CsvRow({LabModelName(r.Model), textfile::ShortestReal(r.Packing), std::to_string(r.Discs),
                   textfile::ShortestReal(r.Z), textfile::ShortestReal(r.ZError), textfile::ShortestReal(HendersonZ(r.Packing)),
                   known ? textfile::ShortestReal(reference.Z) : "", known ? reference.Source : "",
                   known && deviationError > 0 ? textfile::ShortestReal((r.Z - reference.Z) / deviationError) : "",
                   textfile::ShortestReal(r.EnergyDrift), textfile::ShortestReal(r.MomentumDrift),
                   textfile::ShortestReal(r.SmallestRatio), std::to_string(r.Collisions),
                   textfile::ShortestReal(r.CollisionsPerDisc), std::to_string(r.Equilibration),
                   textfile::ShortestReal(r.MeasuredTime), textfile::ShortestReal(r.Seconds),
                   textfile::ShortestReal(r.CollisionsPerSecond), std::to_string(r.Steps),
                   textfile::ShortestReal(r.SpeedChiSquare), std::to_string(r.SpeedDegrees),
                   textfile::ShortestReal(r.SpeedP), std::to_string(r.SpeedSamples),
                   std::to_string(settings.Seed), r.Complete ? "1" : "0",
                   known ? textfile::ShortestReal(reference.Error) : "",
                   known ? (reference.Discs > 0 ? std::to_string(reference.Discs) : "infinite") : "",
                   known ? ReferenceKindName(reference.Kind) : ""});
  }
  return csv;
}
