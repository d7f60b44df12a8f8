// The main screen: frames, headings, the button table and the settings panel.
#pragma once

#include <cstdint>
#include <string>

/// The picture area left of the panels, where the graphs and the animation are drawn
/// [screen pixels, corners inclusive].
inline constexpr int GraphAreaLeft = 9, GraphAreaTop = 29, GraphAreaRight = 411, GraphAreaBottom = 431;

/// The graph viewport: the picture area, clipped; graphs and the animation draw in its
/// coordinates.
void SetGraphViewport();
/// The whole screen as the viewport, unclipped.
void SetFullViewport();

/// Confines the pointer to the menu panel (also the animation's control panel).
void ConfineMouseToMenu();

/// Starts the graphics and draws the fixed parts of the main screen.
void InitScreen();
/// Draws button id raised (offset 0) or pressed (1), and refreshes the settings panel.
void DrawButton(int16_t id, int16_t offset);
/// Standard press of a button: forgets the key, shows the button pressed until the left button
/// is let go (wherever the pointer is then) and raises it again.
void PressButton(int16_t id);
/// Clears the menu panel back to its heading.
void ChooseOptionPanel();
/// Writes "Name: message" on the text screen and ends the program with exit code 1.
[[noreturn]] void FatalGraphError(const std::string& name);
