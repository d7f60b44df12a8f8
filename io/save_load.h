// The data-file window.
#pragma once

#include <string>
#include <string_view>

/// Characters the file name field of Save and Load takes.
inline constexpr int FileNameFieldLength = 8;

/// True when Load opens the file of exactly this name in the working folder from a name typed
/// into its field (at most FileNameFieldLength characters the field takes, completed by the
/// extension rule of DataFileName): "exp1.mol" (typed "exp1"), "run.dat"; not "toolongname.mol",
/// "a b.mol" or "sub/x.mol".
bool LoadReaches(std::string_view name);

/// The Save ("save") or Load ("load") window.
void SaveLoadData(const std::string& mode);
