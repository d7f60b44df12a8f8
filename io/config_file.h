// The configuration file "tirvak.cfg": its four settings as text, without any window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Name of the configuration file in the working folder.
inline constexpr const char* ConfigFileName = "tirvak.cfg";
/// The file holds four short lines; anything far larger is not a configuration file [bytes].
inline constexpr size_t MaxConfigBytes = size_t{1} << 20;
/// Run-time error number of a value that does not match its syntax.
inline constexpr int ConfigMalformedError = 106;

/// The four settings as the file holds them, each with the line its value began on.
struct ConfigSettings {
  int32_t NumMolecules = 0;  ///< read at full width; narrowed only once it is known to fit
  double RoomDensity = 0;    ///< [molecules per unit area]
  double Diameter = 0;       ///< [length]
  int32_t NumSteps = 0;      ///< steps a run is to make
  int CountLine = 0;         ///< line of NumMolecules (counted from 1)
  int DensityLine = 0;       ///< line of RoomDensity
  int DiameterLine = 0;      ///< line of Diameter
  int StepsLine = 0;         ///< line of NumSteps
};

/// Reads the four values from the file's bytes by the text-file rules; a value missing at
/// the end reads as 0. False at the first value that does not match its syntax, with
/// malformedLine its line; settings then hold the values before it.
bool ParseConfig(std::string_view bytes, ConfigSettings& settings, int& malformedLine);

/// The room holds count molecules of the diameter: all the squares of side diameter
/// together are smaller than the room, and half of the molecules side by side are shorter
/// than its side (the edge line puts half of them along one edge). The one fit rule of the
/// start-up check and the constants dialog.
bool MoleculesFitRoom(double count, double diameter, double roomSize);

/// Tests the constants dialog's eight rules, in order, on the settings in SimState; stores
/// RoomSize (derived from count and density) before the two fit rules (MoleculesFitRoom)
/// when the first six pass.
bool SettingsPassRules();

/// Converts an entry of the constants dialog: leading blanks skipped, a text that is not
/// wholly an integer (decimal, or "$" and hex) gives 0.
int32_t EntryInteger(const std::string& text);
/// Converts an entry to a real; a text that is not wholly a real gives 0.
double EntryReal(const std::string& text);

/// The file's text for the four settings, as WriteConfig writes them.
std::string ConfigText(int32_t numMolecules, double roomDensity, double diameter, int32_t numSteps);

/// Writes the four current settings of SimState into "tirvak.cfg" through a temporary file;
/// false when that failed, and then the old file is left as it was.
bool WriteConfig();
