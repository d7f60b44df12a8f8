// The lab's configuration file (its format in core/lab/configuration.h) as text and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/lab/configuration.h"

/// The file's text for `configuration`.
std::string ConfigurationText(const LabConfiguration& configuration);

/// Reads a configuration file's text; false, with the line and what is wrong in `error`, for
/// a text that is not one (wrong heading or item, a number that is not one, a disc outside
/// the room, discs that overlap, fewer or more disc lines than said).
bool ReadConfiguration(std::string_view text, LabConfiguration& configuration, std::string& error);

/// The number the "checksum" line of a checkpoint whose lines before it are `text` holds
/// (comments, blank lines and CR before LF left out): for tools that make or mend one.
uint64_t ConfigurationChecksum(std::string_view text);
