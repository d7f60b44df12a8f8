// The configuration file "tirvak.cfg".
#pragma once

/// Reads the four settings, derives RoomSize and places the molecules; ends the program
/// on a missing or unusable file.
void ReadConfig();
/// Writes the four current settings into "tirvak.cfg".
void WriteConfig();
