/*
 * Turns the experiment in SimState into text: CSV tables of the history, the molecules and the
 * speed classes, and a summary for people. The functions return strings and leave storing them to
 * the caller. Tables use ShortestReal for their reals, while the summary rounds to 6 digits. The
 * history is read only up to StoredSamples.
 */
#include "io/export.h"

#include <cstdio>
#include <cmath>
#include <vector>

#include "core/maxwell.h"
#include "core/sim_state.h"
#include "core/speed_classes.h"
#include "io/internal/csv.h"
#include "io/data_file.h"
#include "io/text_file.h"

int StoredSamples() {
  // Limits the count to what the history arrays hold, whatever the step number says: step 100500
  // would give 1005 samples and is cut to 1000, and a negative count becomes 0.
  const int k = SampleCount(SimState.StepNumber);
  if (k < 0) return 0;
  return k > MaxSamples ? MaxSamples : k;
}

namespace {

// A number for people to read: 6 significant digits ("47.7043", "-1.2e-15").
std::string Readable(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// Relative change of a quantity, or "n/a" when the first value is 0.
std::string Relative(double first, double last) {
  if (first == 0) return "n/a";
  // Dividing by the magnitude keeps the sign of the change: from -2 to -1 gives 0.5, a rise.
  return Readable((last - first) / std::fabs(first));
}

}  // namespace

std::string HistoryCsv() {
  std::string csv = CsvRow({"step", "momentum_x", "momentum_y", "kinetic_energy"});
  for (int k = 1; k <= StoredSamples(); ++k) {
    // Sample k belongs to step 100 * k, so the third row reads 300.
    csv += CsvRow({std::to_string(100 * k), textfile::ShortestReal(SimState.GkxHistory[k]),
                textfile::ShortestReal(SimState.GkyHistory[k]), textfile::ShortestReal(SimState.WkHistory[k])});
  }
  return csv;
}

std::string MoleculesCsv() {
  const SimStateRecord& s = SimState;
  std::string csv = CsvRow({"index", "x", "y", "vx", "vy", "speed"});
  for (int i = 1; i <= s.NumMolecules; ++i) {
    const double speed = std::sqrt(s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]);
    csv += CsvRow({std::to_string(i), textfile::ShortestReal(s.X[i]), textfile::ShortestReal(s.Y[i]), textfile::ShortestReal(s.Vx[i]),
                textfile::ShortestReal(s.Vy[i]), textfile::ShortestReal(speed)});
  }
  return csv;
}

std::string SpeedsCsv(int classes) {
  const SimStateRecord& s = SimState;
  const double s2 = MeanKineticEnergy();
  // The counts and the class bounds below must use the same number of classes, or a row would pair
  // a count with another class's speeds.
  const std::vector<int> counts = SpeedClassCounts(classes);
  std::string csv = CsvRow({"class", "speed_from", "speed_to", "molecules", "maxwell_boltzmann"});
  for (int j = 0; j < classes; ++j) {
    const double lower = SpeedClassLower(j, classes);
    const double upper = SpeedClassUpper(j, classes);
    // Classes are counted from 0 in the code and from 1 in the table.
    csv += CsvRow({std::to_string(j + 1), textfile::ShortestReal(lower), textfile::ShortestReal(upper),
                std::to_string(counts[j]),
                textfile::ShortestReal(MaxwellClassCount(s.NumMolecules, s2, lower, upper))});
  }
  return csv;
}

std::string ExportSummary() {
  const SimStateRecord& s = SimState;
  const int k = StoredSamples();
  std::string text = "Molecules: " + std::to_string(s.NumMolecules) + "\n";
  text += "Steps: " + std::to_string(s.StepNumber) + " of " + std::to_string(s.NumSteps) + "\n";
  text += "Mean kinetic energy per molecule: " + Readable(MeanKineticEnergy()) + "\n";
  text += "Samples: " + std::to_string(k) + "\n";
  // Returns before slot 1 is read, as no sample has been stored there yet.
  if (k == 0) {
    return text + "No samples yet (fewer than 100 steps made): the history has no rows, and "
                  "the momentum and energy graphs are not drawn.\n";
  }
  const auto sample = [&](const char* name, int slot) {
    return std::string(name) + " (step " + std::to_string(100 * slot) +
           "): momentum x " + Readable(s.GkxHistory[slot]) + ", momentum y " +
           Readable(s.GkyHistory[slot]) + ", kinetic energy " + Readable(s.WkHistory[slot]) +
           "\n";
  };
  text += sample("First sample", 1);
  text += sample("Last sample", k);
  // Compares only the two end samples, so swings between them do not show. The base is step 100,
  // not the start of the run. With a single sample both ends are the same and each difference is
  // 0.
  text += "Drift: momentum x " + Readable(s.GkxHistory[k] - s.GkxHistory[1]) + " (relative " +
          Relative(s.GkxHistory[1], s.GkxHistory[k]) + "), momentum y " +
          Readable(s.GkyHistory[k] - s.GkyHistory[1]) + " (relative " +
          Relative(s.GkyHistory[1], s.GkyHistory[k]) + "), kinetic energy " +
          Readable(s.WkHistory[k] - s.WkHistory[1]) + " (relative " +
          Relative(s.WkHistory[1], s.WkHistory[k]) + ")\n";
  return text;
}
