// The configuration file "tirvak.cfg".
#pragma once

/// Reads the four settings, derives RoomSize and places the molecules; ends the program
/// on a missing or unusable file.
void ReadConfig();
/// Writes the four current settings into "tirvak.cfg" through a temporary file; false when
/// that failed, and then the old file is left as it was.
bool WriteConfig();
