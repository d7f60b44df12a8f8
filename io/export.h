// Results of a saved experiment as CSV (RFC 4180, header line, dot as decimal separator)
// and a short summary, for spreadsheets and lab reports. All read the experiment in SimState.
#pragma once

#include <string>

/// step, total x and y momentum, kinetic energy: one row per history sample.
std::string HistoryCsv();
/// index, x, y, vx, vy, speed: one row per molecule.
std::string MoleculesCsv();
/// The speed histogram with `classes` classes as the speed graph counts them, with the
/// two-dimensional Maxwell-Boltzmann expectation per class at the same mean kinetic energy.
std::string SpeedsCsv(int classes);
/// Molecules, steps, momentum and energy at the first and last sample and their drift.
std::string ExportSummary();

/// Expected number of N molecules with speed in (lower, upper] for the 2-D Maxwell-Boltzmann
/// distribution f(v) = (v / s2) exp(-v^2 / (2 s2)) of unit mass, s2 the mean kinetic energy
/// per molecule.
double MaxwellExpectedCount(int molecules, double s2, double lower, double upper);

/// Shortest text that reads back as the same double ("0.5", "-1e-07").
std::string CsvNumber(double value);
