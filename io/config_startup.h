// Start-up with the configuration file: its refusals on the text screen and the placement
// of the first experiment.
#pragma once

/// Reads the four settings, derives RoomSize and places the molecules; ends the program
/// on a missing or unusable file.
void ReadConfig();
