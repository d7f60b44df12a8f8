// The data-file window.
#pragma once

#include <string>

/// The Save ("save") or Load ("load") window.
void SaveLoadData(const std::string& mode);
