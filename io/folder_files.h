// Which files the program's working folder may be given from outside (the browser page's
// upload): only files the program reads, under names it finds them by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Why a file of this name and size cannot go into the working folder as one the program
/// reads: the configuration (ConfigFileName, at most MaxConfigBytes) or an experiment that
/// Load opens by a typed name (LoadReaches, at most MaxDataFileBytes). Empty when it can; else
/// a sentence for the user. A name holding a NUL or another control character is refused.
std::string FolderFileRefusal(std::string_view name, uint64_t bytes);
