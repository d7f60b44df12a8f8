#include "io/lab/eos_report.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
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

// A packing fraction with two decimals, or as many more as it has (0.708 is not 0.71).
std::string PackingText(double eta) {
  for (int decimals = 2; decimals < 6; ++decimals) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, eta);
    if (std::fabs(std::strtod(buffer, nullptr) - eta) < 1e-12) return buffer;
  }
  return Format("%.6f", eta);
}

// Z with as many decimals as its error bar has up to its second significant digit.
std::string ZWithError(double z, double error) {
  const int decimals = ErrorDecimals(error);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f +- %.*f", decimals, z, decimals, error);
  return buffer;
}

// The table's words for a reference of another N where Z depends on N (ReferenceZ::FiniteSize).
constexpr const char* FiniteSizeNote = "other N (finite size)";

std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// The seeds of a plan in words: "seed 1", "seeds 1-4", "seeds 3, 8, 11".
std::string SeedsText(const std::vector<uint64_t>& seeds) {
  if (seeds.size() == 1) return "seed " + std::to_string(seeds[0]);
  bool consecutive = true;
  for (size_t k = 1; k < seeds.size(); ++k) consecutive = consecutive && seeds[k] == seeds[k - 1] + 1;
  if (consecutive) return "seeds " + std::to_string(seeds.front()) + "-" + std::to_string(seeds.back());
  std::string text = "seeds ";
  for (size_t k = 0; k < seeds.size(); ++k) {
    if (k) text += ", ";
    text += std::to_string(seeds[k]);
  }
  return text;
}

std::string SeedList(const std::vector<EosResult>& replicas) {
  std::string text;
  for (const EosResult& r : replicas) {
    if (!text.empty()) text += " ";
    text += std::to_string(r.Seed);
  }
  return text;
}

}  // namespace

std::string EosTable(const std::vector<EosPoint>& points, const SweepPlan& plan) {
  const EosSettings& settings = plan.Settings;
  const bool replicas = plan.Seeds.size() > 1;
  std::string out;
  char heading[256];
  std::snprintf(heading, sizeof heading,
                "Equation of state of hard discs: N = %d, %lld collisions measured per point "
                "(%g per disc) after %g per disc, %s",
                settings.Discs, static_cast<long long>(settings.Collisions),
                2.0 * settings.Collisions / settings.Discs, settings.EquilibrationPerDisc,
                SeedsText(plan.Seeds).c_str());
  out += heading;
  if (replicas) out += " (" + std::to_string(plan.Seeds.size()) + " replicas)";
  out += std::string(", ") + LabStartName(settings.Start) + " start\n\n";
  out += "model    eta   Z +- error            Henderson  reference  (Z-ref)/err  "
         "energy drift  min r/d         ";
  out += replicas ? "block err  spread err  flags\n" : "flags\n";
  std::vector<std::string> sources;
  bool otherDiscs = false, finiteSize = false;
  for (const EosPoint& p : points) {
    const EosResult& r = p.Summary;
    ReferenceZ reference;
    const bool known = FindReferenceZ(r.Packing, r.Discs, reference);
    std::string line = Pad(LabModelName(r.Model), 9) + Pad(PackingText(r.Packing), 6) +
                       Pad(ZWithError(r.Z, p.Error()), 22) +
                       Pad(Format("%.4f", HendersonZ(r.Packing)), 11);
    if (known) {
      const bool sameDiscs = reference.Kind == ReferenceKind::SameDiscs;
      otherDiscs = otherDiscs || !sameDiscs;
      line += Pad(Format("%.4f", reference.Z) + (sameDiscs ? "" : "*"), 11);
      const double error = std::hypot(p.Error(), reference.Error);
      line += Pad(error > 0 ? Format("%+.1f", (r.Z - reference.Z) / error) : "-", 13);
      bool listed = false;
      for (const std::string& s : sources) listed = listed || s == reference.Source;
      if (!listed) sources.push_back(reference.Source);
    } else {
      line += Pad("-", 11) + Pad("-", 13);
    }
    line += Pad(Format("%+.2e", r.EnergyDrift), 14) + Pad(Format("%.12f", r.SmallestRatio), 16);
    if (replicas) line += Pad(Format("%.2g", p.BlockError), 11) + Pad(Format("%.2g", p.SpreadError), 12);
    std::string flags = p.Flags();
    if (known && reference.FiniteSize) {
      // Not a fault of the run: said beside the flags, after them.
      finiteSize = true;
      flags += std::string(flags.empty() ? "" : "; ") + FiniteSizeNote;
    }
    line += flags.empty() ? "-" : flags;
    if (!r.Complete) line += "; stopped: no disc moves";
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
  if (finiteSize) {
    out += std::string(FiniteSizeNote) +
           ": at this eta the published Z of different N differ far beyond\n"
           "  their errors (most near the liquid-hexatic transition, 0.70 to 0.72: at 0.70 9.59\n"
           "  for 72 discs, 10.24 for 870, 10.306 for 1048576); (Z-ref)/err is the difference\n"
           "  of the sizes there, not the run's error.\n";
  }
  out += "Z +- error: a run's error is the larger of its plain block error (the standard error\n"
         "of its " + std::to_string(settings.Blocks) + " block values of Z) and its blocking error (the same of the blocks\n"
         "merged pairwise until they are independent: Flyvbjerg & Petersen).\n";
  if (replicas) {
    out += "Of the replicas, the error is the larger of their errors combined (block err) and\n"
           "the spread error (between them); \"replicas disagree\" where the spread is beyond\n"
           "their errors (p < 0.01).\n";
  }
  std::string settled;
  for (const EosPoint& p : points) {
    const EosResult& r = p.Summary;
    if (r.SettleWindows == 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  %s %s: %g collisions per disc before measuring%s\n", LabModelName(r.Model),
                  PackingText(r.Packing).c_str(), 2.0 * r.Equilibration / p.Replicas.size() / r.Discs,
                  r.Steady ? ", steady" : ", not steady at the limit");
    settled += line;
  }
  if (!settled.empty()) out += "Settling (the replicas' mean):\n" + settled;
  bool drifting = false, unconverged = false;
  for (const EosPoint& p : points) {
    for (const EosResult& r : p.Replicas) {
      drifting = drifting || r.Drifting();
      unconverged = unconverged || !r.BlockingConverged;
    }
  }
  if (drifting) {
    out += "\"Z drifts\" or \"psi6 drifts\": a replica's first and second half differ by more\n"
           "than four errors; it had not settled: equilibrate longer.\n";
  }
  if (unconverged) {
    out += "\"error not converged\": no length of a replica's merged blocks made them independent:\n"
           "the run is too short for its correlation time and its error is a lower bound;\n"
           "measure longer.\n";
  }
  std::string contact;
  for (const EosPoint& p : points) {
    const EosResult& r = p.Summary;
    if (r.Psi6Samples == 0) continue;  // no configurations sampled (classic model, short runs)
    contact += "  " + Pad(LabModelName(r.Model), 9) + Pad(PackingText(r.Packing), 6) +
               Pad(ZWithError(r.ContactG, r.ContactGError), 22) + Pad(ZWithError(r.ZContact, r.ZContactError), 22) +
               ZWithError(r.Z, p.Error()) + "\n";
  }
  if (!contact.empty()) {
    out += "\nThe contact value g(d) of the pair distribution and Z from it, 1 + 2 eta g(d):\n"
           "  model    eta   g(d) +- error         Z contact +- error    Z (virial) +- error\n" +
           contact;
  }
  return out;
}

std::string EosCsv(const std::vector<EosPoint>& points, const SweepPlan& plan) {
  std::string csv = CsvRow({"model", "eta", "discs", "Z", "Z_error", "henderson", "reference",
                            "reference_source", "deviation", "energy_drift", "momentum_drift",
                            "min_r_over_d", "collisions", "collisions_per_disc",
                            "equilibration_collisions", "simulated_time", "seconds",
                            "collisions_per_second", "steps", "speed_chi_square", "speed_dof",
                            "speed_p_value", "speed_samples", "seed", "complete",
                            "reference_error", "reference_discs", "reference_kind", "replicas",
                            "seeds", "Z_block_error", "Z_spread_error", "replica_agreement_p",
                            "psi6", "start", "flags", "psi4", "psi6_mean", "psi6_susceptibility",
                            "g_contact", "Z_contact", "mean_free_time", "enskog_free_time",
                            "mean_free_path", "msd", "diffusion", "settle_windows", "steady",
                            "finite_size", "g_contact_error", "Z_contact_error", "Z_plain_error",
                            "Z_blocking_error", "Z_blocking_length", "Z_blocking_converged", "psi4_error",
                            "psi6_mean_error", "psi6_susceptibility_error", "psi4_susceptibility",
                            "psi4_susceptibility_error", "local_psi6", "local_psi6_error", "local_psi4",
                            "local_psi4_error", "mean_free_time_error", "mean_free_path_error", "msd_error",
                            "diffusion_error"});
  for (const EosPoint& p : points) {
    const EosResult& r = p.Summary;
    ReferenceZ reference;
    const bool known = FindReferenceZ(r.Packing, r.Discs, reference);
    const double deviationError = std::hypot(p.Error(), reference.Error);
    double psi6 = 0;
    for (const EosResult& replica : p.Replicas) psi6 += replica.Psi6SecondHalf / p.Replicas.size();
    const bool measuredPsi6 = r.Psi6Samples > 0;
    // The configurations' observables, where configurations were sampled (exact model).
    const auto observed = [&](double value) { return measuredPsi6 ? textfile::ShortestReal(value) : std::string(); };
    // The order parameters' figures from their sums by block, where every replica kept them.
    const auto ordered = [&](double value) { return r.OrderSamples > 0 ? observed(value) : std::string(); };
    // The spread of the replicas' displacements, where there are two or more.
    const auto spread = [&](double value) { return p.Replicas.size() >= 2 ? observed(value) : std::string(); };
    csv += CsvRow({LabModelName(r.Model), textfile::ShortestReal(r.Packing), std::to_string(r.Discs),
                   textfile::ShortestReal(r.Z), textfile::ShortestReal(p.Error()), textfile::ShortestReal(HendersonZ(r.Packing)),
                   known ? textfile::ShortestReal(reference.Z) : "", known ? reference.Source : "",
                   known && deviationError > 0 ? textfile::ShortestReal((r.Z - reference.Z) / deviationError) : "",
                   textfile::ShortestReal(r.EnergyDrift), textfile::ShortestReal(r.MomentumDrift),
                   textfile::ShortestReal(r.SmallestRatio), std::to_string(r.Collisions),
                   textfile::ShortestReal(r.CollisionsPerDisc), std::to_string(r.Equilibration),
                   textfile::ShortestReal(r.MeasuredTime), textfile::ShortestReal(r.Seconds),
                   textfile::ShortestReal(r.CollisionsPerSecond), std::to_string(r.Steps),
                   textfile::ShortestReal(r.SpeedChiSquare), std::to_string(r.SpeedDegrees),
                   textfile::ShortestReal(r.SpeedP), std::to_string(r.SpeedSamples),
                   std::to_string(r.Seed), r.Complete ? "1" : "0",
                   known ? textfile::ShortestReal(reference.Error) : "",
                   known ? (reference.Discs > 0 ? std::to_string(reference.Discs) : "infinite") : "",
                   known ? ReferenceKindName(reference.Kind) : "", std::to_string(p.Replicas.size()),
                   SeedList(p.Replicas), textfile::ShortestReal(p.BlockError),
                   textfile::ShortestReal(p.SpreadError), textfile::ShortestReal(p.AgreementP),
                   measuredPsi6 ? textfile::ShortestReal(psi6) : "", LabStartName(plan.Settings.Start),
                   p.Flags(), observed(r.Psi4), observed(r.Psi6), observed(r.Psi6Susceptibility),
                   observed(r.ContactG), observed(r.ZContact), textfile::ShortestReal(r.MeanFreeTime),
                   textfile::ShortestReal(r.EnskogFreeTime), textfile::ShortestReal(r.MeanFreePath),
                   observed(r.MeanSquaredDisplacement), observed(r.Diffusion),
                   std::to_string(r.SettleWindows), r.SettleWindows > 0 ? (r.Steady ? "1" : "0") : "",
                   known ? (reference.FiniteSize ? "1" : "0") : "", observed(r.ContactGError),
                   observed(r.ZContactError), textfile::ShortestReal(r.ZPlainError),
                   textfile::ShortestReal(r.ZBlockingError), std::to_string(r.BlockingLength),
                   r.BlockingConverged ? "1" : "0", ordered(r.Psi4Error), ordered(r.Psi6Error),
                   ordered(r.Psi6SusceptibilityError), ordered(r.Psi4Susceptibility),
                   ordered(r.Psi4SusceptibilityError), ordered(r.LocalPsi6), ordered(r.LocalPsi6Error),
                   ordered(r.LocalPsi4), ordered(r.LocalPsi4Error), textfile::ShortestReal(r.MeanFreeTimeError),
                   textfile::ShortestReal(r.MeanFreePathError), spread(r.MeanSquaredDisplacementError),
                   spread(r.DiffusionError)});
  }
  return csv;
}

namespace {

// The columns of replicas.csv, each with how it is written and read back.
struct ReplicaColumn {
  const char* Name;
  std::function<std::string(const SweepRun&, const EosResult&)> Write;
  std::function<bool(const std::string&, SweepRun&, EosResult&)> Read;
};

bool ReadWhole(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  size_t at = text[0] == '-' ? 1 : 0;
  if (at == text.size()) return false;
  int64_t v = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    v = v * 10 + (text[at] - '0');
  }
  value = text[0] == '-' ? -v : v;
  return true;
}

// The cells of a line of the lab's CSV files (no quoted cells), its CR taken off.
std::vector<std::string> SplitRow(std::string row) {
  if (!row.empty() && row.back() == '\r') row.pop_back();
  std::vector<std::string> cells;
  size_t from = 0;
  for (size_t comma; (comma = row.find(',', from)) != std::string::npos; from = comma + 1) {
    cells.push_back(row.substr(from, comma - from));
  }
  cells.push_back(row.substr(from));
  return cells;
}

bool ReadUnsigned(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

template <class T>
ReplicaColumn Whole(const char* name, T EosResult::*field) {
  return {name, [field](const SweepRun&, const EosResult& r) { return std::to_string(r.*field); },
          [field](const std::string& t, SweepRun&, EosResult& r) {
            int64_t v;
            if (!ReadWhole(t, v)) return false;
            r.*field = static_cast<T>(v);
            return true;
          }};
}

ReplicaColumn Real(const char* name, double EosResult::*field) {
  return {name, [field](const SweepRun&, const EosResult& r) { return textfile::ShortestReal(r.*field); },
          [field](const std::string& t, SweepRun&, EosResult& r) { return textfile::ParseReal(t, r.*field); }};
}

// The columns the lab added at the end of replicas.csv, the last first: the observables'
// errors, and before them the blocking analysis's.
constexpr size_t ObservableErrorColumns = 14, BlockingColumns = 4;

const std::vector<ReplicaColumn>& ReplicaColumns() {
  static const std::vector<ReplicaColumn> columns = {
      {"model", [](const SweepRun& run, const EosResult&) { return std::string(LabModelName(run.Model)); },
       [](const std::string& t, SweepRun& run, EosResult& r) {
         if (t != "exact" && t != "classic") return false;
         run.Model = r.Model = t == "exact" ? LabModel::Exact : LabModel::Classic;
         return true;
       }},
      {"start", [](const SweepRun& run, const EosResult&) { return std::string(LabStartName(run.Settings.Start)); },
       [](const std::string& t, SweepRun& run, EosResult&) {
         for (LabStart s : {LabStart::Square, LabStart::Triangular, LabStart::Compressed, LabStart::Given}) {
           if (t == LabStartName(s)) {
             run.Settings.Start = s;
             return true;
           }
         }
         return false;
       }},
      {"eta", [](const SweepRun& run, const EosResult&) { return textfile::ShortestReal(run.Settings.Packing); },
       [](const std::string& t, SweepRun& run, EosResult& r) {
         return textfile::ParseReal(t, run.Settings.Packing) && textfile::ParseReal(t, r.Packing);
       }},
      {"discs", [](const SweepRun& run, const EosResult&) { return std::to_string(run.Settings.Discs); },
       [](const std::string& t, SweepRun& run, EosResult& r) {
         int64_t v;
         if (!ReadWhole(t, v) || v < FewestDiscs || v > INT32_MAX) return false;
         run.Settings.Discs = r.Discs = static_cast<int>(v);
         return true;
       }},
      {"seed", [](const SweepRun& run, const EosResult&) { return std::to_string(run.Settings.Seed); },
       [](const std::string& t, SweepRun& run, EosResult& r) {
         return ReadUnsigned(t, run.Settings.Seed) && ReadUnsigned(t, r.Seed);
       }},
      {"requested_collisions", [](const SweepRun& run, const EosResult&) { return std::to_string(run.Settings.Collisions); },
       [](const std::string& t, SweepRun& run, EosResult&) { return ReadWhole(t, run.Settings.Collisions); }},
      {"equilibrate_per_disc", [](const SweepRun& run, const EosResult&) { return textfile::ShortestReal(run.Settings.EquilibrationPerDisc); },
       [](const std::string& t, SweepRun& run, EosResult&) { return textfile::ParseReal(t, run.Settings.EquilibrationPerDisc); }},
      {"blocks", [](const SweepRun& run, const EosResult&) { return std::to_string(run.Settings.Blocks); },
       [](const std::string& t, SweepRun& run, EosResult&) {
         int64_t v;
         if (!ReadWhole(t, v) || v < 2 || v > INT32_MAX) return false;
         run.Settings.Blocks = static_cast<int>(v);
         return true;
       }},
      Real("Z", &EosResult::Z), Real("Z_error", &EosResult::ZError),
      Real("energy_drift", &EosResult::EnergyDrift), Real("momentum_drift", &EosResult::MomentumDrift),
      Real("min_r_over_d", &EosResult::SmallestRatio), Whole("collisions", &EosResult::Collisions),
      Whole("equilibration_collisions", &EosResult::Equilibration),
      Real("collisions_per_disc", &EosResult::CollisionsPerDisc), Real("seconds", &EosResult::Seconds),
      Real("collisions_per_second", &EosResult::CollisionsPerSecond),
      Real("simulated_time", &EosResult::MeasuredTime), Whole("steps", &EosResult::Steps),
      Real("speed_chi_square", &EosResult::SpeedChiSquare), Whole("speed_dof", &EosResult::SpeedDegrees),
      Real("speed_p_value", &EosResult::SpeedP), Whole("speed_samples", &EosResult::SpeedSamples),
      Whole("complete", &EosResult::Complete), Real("Z_first_half", &EosResult::ZFirstHalf),
      Real("Z_second_half", &EosResult::ZSecondHalf), Real("Z_halves_error", &EosResult::ZHalvesError),
      Real("psi6_first_half", &EosResult::Psi6FirstHalf), Real("psi6_second_half", &EosResult::Psi6SecondHalf),
      Real("psi6_halves_error", &EosResult::Psi6HalvesError), Whole("psi6_samples", &EosResult::Psi6Samples),
      Real("psi4", &EosResult::Psi4), Real("psi6_mean", &EosResult::Psi6),
      Real("psi6_susceptibility", &EosResult::Psi6Susceptibility), Real("g_contact", &EosResult::ContactG),
      Real("Z_contact", &EosResult::ZContact), Real("mean_free_time", &EosResult::MeanFreeTime),
      Real("enskog_free_time", &EosResult::EnskogFreeTime), Real("mean_free_path", &EosResult::MeanFreePath),
      Real("msd", &EosResult::MeanSquaredDisplacement), Real("diffusion", &EosResult::Diffusion),
      Whole("settle_windows", &EosResult::SettleWindows), Whole("steady", &EosResult::Steady),
      Real("g_contact_error", &EosResult::ContactGError), Real("Z_contact_error", &EosResult::ZContactError),
      // The blocking analysis's, last (BlockingColumns).
      Real("Z_plain_error", &EosResult::ZPlainError), Real("Z_blocking_error", &EosResult::ZBlockingError),
      Whole("Z_blocking_length", &EosResult::BlockingLength),
      Whole("Z_blocking_converged", &EosResult::BlockingConverged),
      // The observables' errors, last (ObservableErrorColumns).
      Whole("order_samples", &EosResult::OrderSamples), Real("psi4_error", &EosResult::Psi4Error),
      Real("psi6_mean_error", &EosResult::Psi6Error),
      Real("psi6_susceptibility_error", &EosResult::Psi6SusceptibilityError),
      Real("psi4_susceptibility", &EosResult::Psi4Susceptibility),
      Real("psi4_susceptibility_error", &EosResult::Psi4SusceptibilityError),
      Real("local_psi6", &EosResult::LocalPsi6), Real("local_psi6_error", &EosResult::LocalPsi6Error),
      Real("local_psi4", &EosResult::LocalPsi4), Real("local_psi4_error", &EosResult::LocalPsi4Error),
      Real("mean_free_time_error", &EosResult::MeanFreeTimeError),
      Real("mean_free_path_error", &EosResult::MeanFreePathError),
      Real("msd_error", &EosResult::MeanSquaredDisplacementError),
      Real("diffusion_error", &EosResult::DiffusionError),
  };
  return columns;
}

}  // namespace

std::string ReplicaCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results,
                       int totalRuns) {
  std::vector<std::string> names = {"run", "runs"};
  for (const ReplicaColumn& c : ReplicaColumns()) names.push_back(c.Name);
  std::string csv = CsvRow(names);
  for (size_t k = 0; k < runs.size() && k < results.size(); ++k) {
    std::vector<std::string> cells = {std::to_string(runs[k].Index), std::to_string(totalRuns)};
    for (const ReplicaColumn& c : ReplicaColumns()) cells.push_back(c.Write(runs[k], results[k]));
    csv += CsvRow(cells);
  }
  return csv;
}

bool ReadReplicaCsv(const std::string& text, std::vector<ReadRun>& runs, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> expected = {"run", "runs"};
  for (const ReplicaColumn& c : ReplicaColumns()) expected.push_back(c.Name);
  if (!std::getline(lines, line) || SplitRow(line) != expected) {
    // The header of the lab before the observables' errors, or before the blocking analysis
    // too, which ended before their columns: its runs have not those figures to merge, but
    // their checkpoints can give them.
    const std::vector<std::string> header = SplitRow(line);
    const auto olderBy = [&](size_t columns) {
      return header == std::vector<std::string>(expected.begin(), expected.end() - columns);
    };
    error = olderBy(ObservableErrorColumns + BlockingColumns)
                ? "line 1: replicas.csv of an older lab, without the blocking analysis's columns "
                  "(Z_plain_error and after): take its runs up with --resume (their checkpoints) "
                  "to write it anew"
            : olderBy(ObservableErrorColumns)
                ? "line 1: replicas.csv of an older lab, without the observables' errors "
                  "(order_samples and after): take its runs up with --resume (their checkpoints) "
                  "to write it anew"
                : "line 1: not the header of replicas.csv";
    return false;
  }
  for (int number = 2; std::getline(lines, line); ++number) {
    const std::vector<std::string> cells = SplitRow(line);
    ReadRun read;
    int64_t index, total;
    bool ok = cells.size() == expected.size() && ReadWhole(cells[0], index) && ReadWhole(cells[1], total) &&
              index >= 0 && total > index && total <= INT32_MAX;
    for (size_t c = 0; ok && c < ReplicaColumns().size(); ++c) {
      ok = ReplicaColumns()[c].Read(cells[c + 2], read.Run, read.Result);
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": not a run of replicas.csv";
      return false;
    }
    read.Run.Index = static_cast<int>(index);
    read.TotalRuns = static_cast<int>(total);
    runs.push_back(read);
  }
  return true;
}

std::string PackingName(double eta) {
  if (!std::isfinite(eta)) return textfile::ShortestReal(eta);
  // The nearest decimal of that many digits, read back through the lab's own reading of
  // --eta: a fraction typed with no more digits comes back as the very double it gave.
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", PackingNameDigits - 1, eta);
  double rounded = eta;
  textfile::ParseReal(text, rounded);
  return textfile::ShortestReal(rounded);
}

std::string PackingNameClash(const std::vector<double>& packings) {
  std::map<std::string, double> named;  // PackingName -> the first fraction of that name
  for (double eta : packings) {
    const auto [at, added] = named.emplace(PackingName(eta), eta);
    if (added || at->second == eta) continue;
    return "eta " + textfile::ShortestReal(at->second) + " and " + textfile::ShortestReal(eta) + " agree to " +
           std::to_string(PackingNameDigits) + " significant digits, and their files would be one (" +
           PairFileName(eta) + "): give packing fractions that differ within " +
           std::to_string(PackingNameDigits) + " digits";
  }
  return "";
}

std::string PairFileName(double eta) { return "gr-eta" + PackingName(eta) + ".csv"; }

std::string PairPictureName(double eta) { return "gr-eta" + PackingName(eta) + ".png"; }

std::string SeriesPictureName(LabModel model, double eta, uint64_t seed) {
  return std::string("series-") + LabModelName(model) + "-eta" + PackingName(eta) + "-seed" +
         std::to_string(seed) + ".png";
}

std::string SnapshotFileName(double eta, uint64_t seed) {
  return "snapshot-eta" + PackingName(eta) + "-seed" + std::to_string(seed) + ".png";
}

std::string PairCsv(const EosResult& point) {
  std::string csv = CsvRow({"r_over_d", "g", "g_error", "bin_width_over_d"});
  for (size_t b = 0; b < point.PairG.size(); ++b) {
    csv += CsvRow({textfile::ShortestReal(PairClassCentre(b)), textfile::ShortestReal(point.PairG[b]),
                   textfile::ShortestReal(b < point.PairGError.size() ? point.PairGError[b] : 0.0),
                   textfile::ShortestReal(PairClassWidth)});
  }
  return csv;
}

std::string PairReplicaCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results) {
  std::string csv = CsvRow({"run", "eta", "seed", "class", "r_over_d", "g", "g_error"});
  for (size_t k = 0; k < runs.size() && k < results.size(); ++k) {
    const EosResult& r = results[k];
    for (size_t b = 0; b < r.PairG.size(); ++b) {
      csv += CsvRow({std::to_string(runs[k].Index), textfile::ShortestReal(runs[k].Settings.Packing),
                     std::to_string(runs[k].Settings.Seed), std::to_string(b),
                     textfile::ShortestReal(PairClassCentre(b)), textfile::ShortestReal(r.PairG[b]),
                     textfile::ShortestReal(b < r.PairGError.size() ? r.PairGError[b] : 0.0)});
    }
  }
  return csv;
}

bool ReadPairReplicaCsv(const std::string& text, std::vector<ReadRun>& runs, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  const std::vector<std::string> header = {"run", "eta", "seed", "class", "r_over_d", "g", "g_error"};
  if (!std::getline(lines, line) || SplitRow(line) != header) {
    error = "line 1: not the header of gr-replicas.csv";
    return false;
  }
  std::map<int64_t, ReadRun*> byIndex;
  for (ReadRun& r : runs) byIndex[r.Run.Index] = &r;
  for (int number = 2; std::getline(lines, line); ++number) {
    const std::vector<std::string> cells = SplitRow(line);
    int64_t index = -1, bin = -1;
    double g = 0, gError = 0;
    ReadRun* run = nullptr;
    if (cells.size() == header.size() && ReadWhole(cells[0], index) && ReadWhole(cells[3], bin)) {
      const auto found = byIndex.find(index);
      if (found != byIndex.end()) run = found->second;
    }
    // Each run's classes in order, from 0.
    if (!run || bin != static_cast<int64_t>(run->Result.PairG.size()) || !textfile::ParseReal(cells[5], g) ||
        !textfile::ParseReal(cells[6], gError)) {
      error = "line " + std::to_string(number) + ": not a class of a run of replicas.csv";
      return false;
    }
    run->Result.PairG.push_back(g);
    run->Result.PairGError.push_back(gError);
  }
  return true;
}

std::string SeriesCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results) {
  std::string csv = CsvRow({"run", "model", "eta", "seed", "block", "end", "Z", "kT"});
  for (size_t k = 0; k < runs.size() && k < results.size(); ++k) {
    const std::vector<EosBlock>& series = results[k].Series;
    for (size_t b = 0; b < series.size(); ++b) {
      csv += CsvRow({std::to_string(runs[k].Index), LabModelName(runs[k].Model),
                     textfile::ShortestReal(runs[k].Settings.Packing), std::to_string(runs[k].Settings.Seed),
                     std::to_string(b + 1), textfile::ShortestReal(series[b].End),
                     textfile::ShortestReal(series[b].Z), textfile::ShortestReal(series[b].KT)});
    }
  }
  return csv;
}
