// The data-file window.
#pragma once

#include <string>

/// The Save ("save") or Load ("load") window.
void SaveLoadData(const std::string& mode);

/// The typed name completed by the extension rule: directory part (through the last "\",
/// ":" or "/", at most 67 characters), base name (to the first ".", at most 8) and extension
/// (from that ".", at most 4), with ".mol" when the extension is empty.
std::string DataFileName(const std::string& typed);
