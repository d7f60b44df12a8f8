// The table and eos.csv say where a difference from the reference is that of the sizes: a
// reference of another N where the published Z of different N differ beyond their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "io/lab/eos_report.h"
#include "tests/support/harness.h"

namespace {

// The cells of a CSV line (no quoting needed here), the CR of its line end taken off.
std::vector<std::string> Cells(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return harness::CsvCells(line);
}

TEST(LabReport, SaysWhereTheReferenceDiffersByTheSizeAlone) {
  struct Case {
    int n;
    double eta;
    const char* etaText;    // as the table writes it
    std::vector<double> z;  // the replicas' Z, block error 0.001 each
    const char* flags;      // the table's flags column
    const char* finiteSize; // eos.csv's finite_size
  };
  for (const Case& c : {
           Case{4096, 0.71, "0.71", {10.09}, "other N (finite size)", "1"},
           Case{4096, 0.71, "0.71", {10.09, 10.19}, "replicas disagree; other N (finite size)", "1"},
           Case{16384, 0.70, "0.70", {10.30}, "other N (finite size)", "1"},
           Case{16384, 0.708, "0.708", {10.18}, "-", "0"},       // published for 16384 inside the coexistence
           Case{4096, 0.712, "0.712", {10.05}, "other N (finite size)", "1"},
           Case{65536, 0.71, "0.71", {10.154}, "-", "0"},        // the same N is published
           Case{256, 0.73, "0.73", {10.9}, "-", "0"},           // only 72 discs published there
           Case{256, 0.3, "0.30", {2.06}, "-", "0"},            // infinitely many discs
           Case{256, 0.6, "0.60", {6.4}, "-", ""},              // no reference
       }) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.eta << " " << c.z.size());
    std::vector<EosResult> replicas;
    SweepPlan plan;
    plan.Settings.Discs = c.n;
    plan.Packings = {c.eta};
    plan.Seeds.clear();
    for (size_t k = 0; k < c.z.size(); ++k) {
      EosResult r;
      r.Discs = c.n;
      r.Packing = c.eta;
      r.Z = c.z[k];
      r.ZError = r.ZPlainError = 0.001;
      r.BlockingConverged = true;
      r.Seed = k + 1;
      replicas.push_back(r);
      plan.Seeds.push_back(k + 1);
    }
    const std::vector<EosPoint> points = CombineReplicas(replicas);
    ASSERT_EQ(points.size(), 1u);

    const std::string table = EosTable(points, plan);
    const size_t row = table.find("\nexact");
    ASSERT_NE(row, std::string::npos) << table;
    const std::string line = table.substr(row + 1, table.find('\n', row + 1) - row - 1);
    // The packing fraction as given: 0.708 and 0.712 are not both 0.71.
    EXPECT_EQ(line.rfind("exact    " + std::string(c.etaText) + " ", 0), 0u) << line;
    const std::string flags = c.flags;
    ASSERT_GE(line.size(), flags.size()) << line;
    EXPECT_EQ(line.substr(line.size() - flags.size()), flags) << line;
    // The note under the table explains it where it is used, and only there.
    EXPECT_EQ(table.find("other N (finite size): ") != std::string::npos, std::string(c.finiteSize) == "1")
        << table;

    const std::string csv = EosCsv(points, plan);
    std::istringstream lines(csv);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const std::vector<std::string> header = Cells(first), values = Cells(second);
    ASSERT_EQ(header.size(), values.size());
    // Added after the 48 columns before it, which keep their places (later ones come after it).
    ASSERT_GT(header.size(), 48u);
    EXPECT_EQ(header[48], "finite_size");
    EXPECT_EQ(values[48], c.finiteSize);
    // The flags column keeps the run's own flags only.
    EXPECT_EQ(values[35], c.z.size() > 1 ? "replicas disagree" : "");
    EXPECT_EQ(header[35], "flags");
  }
}

// The errors of Z: eos.csv's columns of the blocking after all the others, the table's error
// the one quoted and its legend saying what it is, and the note of "error not converged"
// where a replica's analysis did not converge, and only there.
TEST(LabReport, TheErrorsOfZInTheTableAndEosCsv) {
  for (const bool converged : {true, false}) {
    SCOPED_TRACE(converged);
    SweepPlan plan;
    plan.Settings.Discs = 256;
    plan.Packings = {0.3};
    plan.Seeds = {1, 2};
    std::vector<EosResult> replicas;
    for (uint64_t seed : plan.Seeds) {
      EosResult r;
      r.Discs = 256;
      r.Packing = 0.3;
      r.Z = 2.06;
      r.ZPlainError = 0.001 * seed;
      r.ZBlockingError = 0.003;
      r.ZError = 0.003;
      r.BlockingLength = 16 * static_cast<int>(seed);
      r.BlockingConverged = converged || seed == 1;
      r.Seed = seed;
      replicas.push_back(r);
    }
    const std::vector<EosPoint> points = CombineReplicas(replicas);
    const std::string table = EosTable(points, plan);
    EXPECT_NE(table.find("2.0600 +- 0.0021 "), std::string::npos) << table;
    EXPECT_NE(table.find("Z +- error: a run's error is the larger of its plain block error"), std::string::npos);
    EXPECT_NE(table.find("of its 256 block values of Z) and its blocking error"), std::string::npos) << table;
    EXPECT_EQ(table.find("\"error not converged\": ") != std::string::npos, !converged) << table;
    EXPECT_EQ(table.find("  error not converged\n") != std::string::npos, !converged) << table;

    std::istringstream lines(EosCsv(points, plan));
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const std::vector<std::string> header = Cells(first), values = Cells(second);
    EXPECT_EQ(header[50], "Z_contact_error");
    // The blocking's columns, and after them the observables' errors
    // (TheObservablesErrorsInEosCsv), the last.
    const std::vector<std::string> names = {"Z_plain_error", "Z_blocking_error", "Z_blocking_length",
                                            "Z_blocking_converged", "psi4_error", "psi6_mean_error",
                                            "psi6_susceptibility_error", "psi4_susceptibility",
                                            "psi4_susceptibility_error", "local_psi6", "local_psi6_error",
                                            "local_psi4", "local_psi4_error", "mean_free_time_error",
                                            "mean_free_path_error", "msd_error", "diffusion_error"};
    ASSERT_EQ(header.size(), 51 + names.size());
    EXPECT_EQ(std::vector<std::string>(header.begin() + 51, header.end()), names);
    EXPECT_EQ(std::stod(values[4]), std::stod(values[30]));  // Z_error is the block error here
    EXPECT_NEAR(std::stod(values[30]), 0.003 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(std::stod(values[51]), std::sqrt(0.001 * 0.001 + 0.002 * 0.002) / 2, 1e-15);
    EXPECT_NEAR(std::stod(values[52]), 0.003 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(values[53], "32");
    EXPECT_EQ(values[54], converged ? "1" : "0");
    EXPECT_EQ(values[35], converged ? "" : "error not converged");
  }
}

// The observables' errors in eos.csv: the order parameters' figures only where every replica
// kept their sums by block (OrderSamples), msd's and diffusion's only of two replicas or more
// (their spread), both only where configurations were sampled; the free time's always.
TEST(LabReport, TheObservablesErrorsInEosCsv) {
  const std::vector<std::string> ordering = {"psi4_error", "psi6_mean_error", "psi6_susceptibility_error",
                                             "psi4_susceptibility", "psi4_susceptibility_error", "local_psi6",
                                             "local_psi6_error", "local_psi4", "local_psi4_error"};
  const std::vector<std::string> spread = {"msd_error", "diffusion_error"};
  struct Case {
    const char* name;
    std::vector<int64_t> orderSamples;  // of each replica
    int64_t psi6Samples;                // of each replica (0: the classic model's)
    bool ordered, spread;               // those columns filled
  };
  for (const Case& c : {Case{"one replica", {10}, 10, true, false}, Case{"two", {10, 10}, 10, true, true},
                        Case{"one taken up without the sums", {10, 0}, 10, false, true},
                        Case{"none sampled", {0, 0}, 0, false, false}}) {
    SCOPED_TRACE(c.name);
    SweepPlan plan;
    plan.Settings.Discs = 100;
    plan.Packings = {0.5};
    plan.Seeds.clear();
    std::vector<EosResult> replicas;
    for (size_t k = 0; k < c.orderSamples.size(); ++k) {
      EosResult r;
      r.Discs = 100;
      r.Packing = 0.5;
      r.Seed = k + 1;
      r.Z = 4.2;
      r.ZError = r.ZPlainError = 0.01;
      r.OrderSamples = c.orderSamples[k];
      r.Psi6Samples = c.psi6Samples;
      r.Psi4 = r.Psi4Susceptibility = 0.25;
      r.Psi4Error = 0.125;
      r.MeanFreeTime = 0.5;
      r.MeanFreeTimeError = 0.0625;
      r.MeanSquaredDisplacement = 2.0 + k;
      replicas.push_back(r);
      plan.Seeds.push_back(k + 1);
    }
    std::istringstream lines(EosCsv(CombineReplicas(replicas), plan));
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const std::vector<std::string> header = Cells(first), values = Cells(second);
    ASSERT_EQ(header.size(), values.size());
    const auto cell = [&](const std::string& name) {
      for (size_t k = 0; k < header.size(); ++k) {
        if (header[k] == name) return values[k];
      }
      ADD_FAILURE() << "no column " << name;
      return std::string("(none)");
    };
    for (const std::string& name : ordering) EXPECT_EQ(cell(name).empty(), !c.ordered) << name;
    for (const std::string& name : spread) EXPECT_EQ(cell(name).empty(), !c.spread) << name;
    if (c.ordered) {
      EXPECT_EQ(cell("psi4_susceptibility"), "0.25");
      EXPECT_DOUBLE_EQ(std::stod(cell("psi4_error")), c.orderSamples.size() == 1 ? 0.125 : std::sqrt(2.0) * 0.125 / 2);
    }
    if (c.spread) {
      EXPECT_DOUBLE_EQ(std::stod(cell("msd_error")), 0.5);  // 2 and 3: sd 0.707, over sqrt(2)
    }
    EXPECT_DOUBLE_EQ(std::stod(cell("mean_free_time_error")),
                     c.orderSamples.size() == 1 ? 0.0625 : std::sqrt(2.0) * 0.0625 / 2);
  }
}

}  // namespace
