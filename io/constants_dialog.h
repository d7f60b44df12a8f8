// The constants dialog.
#pragma once

#include <string>

/// Shows the settings; Change enters new ones and places anew, Save writes the configuration.
void ConstantsDialog();

/// Tests the dialog's eight rules, in order, on the settings in SimState; stores RoomSize
/// (derived from count and density) before the two fit rules (MoleculesFitRoom) when the
/// first six pass.
bool SettingsPassRules();

/// Converts an entry as the dialog does: leading blanks skipped, a text that is not wholly an
/// integer (decimal, or "$" and hex) gives 0.
int32_t EntryInteger(const std::string& text);
/// Converts an entry to a real; a text that is not wholly a real gives 0.
double EntryReal(const std::string& text);
