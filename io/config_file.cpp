/*
 * Converts the four settings between text and numbers and tests them. ParseConfig fills a separate
 * ConfigSettings, while SettingsPassRules and WriteConfig work directly on SimState. The entry
 * conversions turn bad text into 0, which SettingsPassRules refuses for every setting.
 */
#include "io/config_file.h"

#include <string>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "io/file_access.h"
#include "io/text_file.h"

bool ParseConfig(std::string_view bytes, ConfigSettings& settings, int& malformedLine) {
  textfile::TextReader reader(bytes);
  // Missing passes like Value, so a file that ends early is accepted; only Malformed stops the
  // parse.
  auto sound = [&reader, &malformedLine](textfile::ReadStatus status) {
    if (status != textfile::ReadStatus::Malformed) return true;
    malformedLine = reader.ValueLine();
    return false;
  };
  if (!sound(reader.ReadInteger(settings.NumMolecules))) return false;
  // Each line number is fetched before the next read, which moves ValueLine on.
  settings.CountLine = reader.ValueLine();
  if (!sound(reader.ReadReal(settings.RoomDensity))) return false;
  settings.DensityLine = reader.ValueLine();
  if (!sound(reader.ReadReal(settings.Diameter))) return false;
  settings.DiameterLine = reader.ValueLine();
  if (!sound(reader.ReadInteger(settings.NumSteps))) return false;
  settings.StepsLine = reader.ValueLine();
  return true;
}

bool MoleculesFitRoom(double count, double diameter, double roomSize) {
  // For 100 molecules of diameter 0.1 in a room of side 2, the area test passes (1 < 4) but the
  // edge test fails (5 is not below 2).
  return count * (diameter * diameter) < roomSize * roomSize && count * diameter / 2 < roomSize;
}

namespace {

std::string_view WithoutLeadingBlanks(const std::string& text) {
  std::string_view view(text);
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  // The view points into text, so it must not outlive that string.
  return view;
}

}  // namespace

bool SettingsPassRules() {
  SimStateRecord& s = SimState;
  if (!(s.NumSteps >= 100)) return false;
  // The negated form also refuses NaN, for which each of these comparisons is false.
  if (!(s.RoomDensity > 0)) return false;
  if (!(s.Diameter > 0)) return false;
  if (!(s.RoomDensity <= 1)) return false;
  if (!(s.Diameter <= 1)) return false;
  if (!(s.NumMolecules >= 2)) return false;
  DeriveRoomSize();
  return MoleculesFitRoom(s.NumMolecules, s.Diameter, s.RoomSize);
}

int32_t EntryInteger(const std::string& text) {
  int32_t value = 0;
  return textfile::ParseInteger(WithoutLeadingBlanks(text), value) ? value : 0;
}

double EntryReal(const std::string& text) {
  double value = 0;
  return textfile::ParseReal(WithoutLeadingBlanks(text), value) ? value : 0;
}

// The values carry no labels, so their order must match the reads in ParseConfig.
std::string ConfigText(int32_t numMolecules, double roomDensity, double diameter, int32_t numSteps) {
  std::string text;
  text += textfile::FormatInteger(numMolecules);
  text += textfile::LineEnd;
  text += textfile::FormatReal(roomDensity);
  text += textfile::LineEnd;
  text += textfile::FormatReal(diameter);
  text += textfile::LineEnd;
  text += textfile::FormatInteger(numSteps);
  text += textfile::LineEnd;
  return text;
}

bool WriteConfig() {
  const SimStateRecord& s = SimState;
  return fileaccess::ReplaceFile(ConfigFileName, ConfigText(s.NumMolecules, s.RoomDensity, s.Diameter, s.NumSteps)) == 0;
}
