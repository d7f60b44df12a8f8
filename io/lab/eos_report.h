// The lab's results in words and numbers: the table printed on the terminal, the file
// eos.csv (one row per model and packing fraction, the replicas of each combined), and the
// file replicas.csv (one row per run, every figure exact), from which `hardspheres-lab merge`
// makes the other two anew for a sweep run in shards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lab/sweep.h"

/// The table: a heading with the settings, one row per point (model, eta, Z +- error,
/// Henderson's Z, the reference Z where one is known, marked * when it is not for the run's
/// N, (Z - reference) / error, the energy drift, the smallest r/d, with several replicas the
/// block and the spread error, and the flags, followed by "other N (finite size)" where the
/// reference is of another N at a packing fraction where Z depends on N: ReferenceZ::FiniteSize),
/// and the sources of the references shown.
std::string EosTable(const std::vector<EosPoint>& points, const SweepPlan& plan);

/// eos.csv: a header line and one line per point (columns in docs/manual.md, the lab).
std::string EosCsv(const std::vector<EosPoint>& points, const SweepPlan& plan);

/// replicas.csv: a header line and one line per run, with its index in the sweep of `runs`
/// runs and every figure of its result written so that ReadReplicaCsv gives it back exactly.
std::string ReplicaCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results,
                       int totalRuns);

/// One run as read back from replicas.csv.
struct ReadRun {
  SweepRun Run;
  int TotalRuns = 0;
  EosResult Result;
};

/// Reads replicas.csv; false, with the line and what is wrong in `error`, for a file that is
/// not one.
bool ReadReplicaCsv(const std::string& text, std::vector<ReadRun>& runs, std::string& error);

/// Significant digits of eta in the names of a point's files (PackingName).
constexpr int PackingNameDigits = 12;

/// eta as the names of a point's files and the lab's messages write it: rounded to
/// PackingNameDigits significant digits, then as ShortestReal writes that. A room read from a
/// configuration file gives eta = N pi d^2 / (4 L^2) a few units of its last binary digit off
/// the fraction it was made at (0.7100000000000002 for 0.71); 12 digits drop that and keep
/// a typed fraction of up to 12 digits as typed (an --eta of 0.7, 0.705 or 0.123456789).
std::string PackingName(double eta);

/// The refusal of a list of packing fractions two distinct ones of which share a PackingName
/// (their files would overwrite each other), naming both and the files; empty when each has
/// its own.
std::string PackingNameClash(const std::vector<double>& packings);

/// The file of a point's pair distribution: "gr-eta0.7.csv" (eta as PackingName writes it).
std::string PairFileName(double eta);

/// The picture of a point's pair distribution, beside its file: "gr-eta0.7.png".
std::string PairPictureName(double eta);

/// The picture of a run's block series (with --series): "series-exact-eta0.7-seed1.png".
std::string SeriesPictureName(LabModel model, double eta, uint64_t seed);

/// The snapshot of a run's last configuration: "snapshot-eta0.7-seed1.png".
std::string SnapshotFileName(double eta, uint64_t seed);

/// A point's pair distribution (EosResult::PairG of its summary): a header line and one line
/// a class: r_over_d (its centre, in diameters), g, g_error, bin_width_over_d.
std::string PairCsv(const EosResult& point);

/// gr-replicas.csv: every run's pair distribution, one line a class (run, eta, seed, class,
/// r_over_d, g, g_error), every figure so that ReadPairReplicaCsv gives it back exactly.
std::string PairReplicaCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results);

/// Reads gr-replicas.csv into the results of `runs` (read from replicas.csv), each line to
/// the run of its index; false, with the line and what is wrong in `error`, for a line that is
/// not the next class of one of them.
bool ReadPairReplicaCsv(const std::string& text, std::vector<ReadRun>& runs, std::string& error);

/// series.csv: the block series of every run, one line a block: run, model, eta, seed,
/// block, end (time from the start of the measurement), Z and kT of the block.
std::string SeriesCsv(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results);
