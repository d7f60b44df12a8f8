// Results of a saved experiment as CSV (RFC 4180, header line, dot as decimal separator)
// and a short summary, for spreadsheets and lab reports. All read the experiment in SimState.
#pragma once

#include <string>

/// History samples the experiment in SimState holds: one per 100 steps made, at most the
/// 1000 slots.
int StoredSamples();
/// step, total x and y momentum, kinetic energy: one row per history sample.
std::string HistoryCsv();
/// index, x, y, vx, vy, speed: one row per molecule.
std::string MoleculesCsv();
/// The speed histogram with `classes` classes as the speed graph counts them, with the
/// two-dimensional Maxwell-Boltzmann expectation per class at the same mean kinetic energy.
std::string SpeedsCsv(int classes);
/// Molecules, steps, the mean kinetic energy per molecule now, momentum and energy at the
/// first and last sample and their drift; numbers to 6 significant digits.
std::string ExportSummary();
