// The lab's results in words and numbers: the table printed on the terminal and the file
// eos.csv, one row per model and packing fraction.
#pragma once

#include <string>
#include <vector>

#include "core/lab/eos.h"

/// The table: a heading with the settings, one row per result (model, eta, Z +- error,
/// Henderson's Z, the reference Z where one is known, (Z - reference) / error, the energy
/// drift and the smallest r/d), and the sources of the references shown.
std::string EosTable(const std::vector<EosResult>& results, const EosSettings& settings);

/// eos.csv: a header line and one line per result (columns in docs/manual.md, the lab).
std::string EosCsv(const std::vector<EosResult>& results, const EosSettings& settings);
