// The main screen: frames, headings, the button table and the settings panel.
#pragma once

#include <cstdint>
#include <string>

/// Starts the graphics and draws the fixed parts of the main screen.
void InitScreen();
/// Draws button id raised (offset 0) or pressed (1), and refreshes the settings panel.
void DrawButton(int16_t id, int16_t offset);
/// Clears the menu panel back to its heading.
void ChooseOptionPanel();
/// Writes "Name: message" on the text screen and ends the program with exit code 1.
[[noreturn]] void FatalGraphError(const std::string& name);
