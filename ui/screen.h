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

/// The program's buttons by name; each is the id of its row in the button table, as
/// DrawButton, PressButton and the click areas below take it. Id 19 has no button.
namespace buttons {
enum Id : int16_t {
  Constants = 1,
  Stop = 2,        ///< "Stop a" of the animation view, in the place of Load
  Calc = 3,
  Image = 4,
  Exit = 5,
  Graph = 6,       ///< "Graph G,Wk" of the main menu
  Load = 7,
  Save = 8,
  Author = 9,
  Help = 10,
  Ok = 11,         ///< O.K. of the pop-up windows and the dialogs
  Change = 12,     ///< the constants dialog's Change
  SaveConstants = 13,  ///< the constants dialog's Save
  Momentum = 14,   ///< "lM" under the graph
  Energy = 15,     ///< "Wk" under the graph
  Speeds = 16,     ///< the velocity graph's button under the graph
  Accidental = 17,
  EdgeLine = 18,
  XRatioUp = 20,   ///< "+" under the velocity graph
  XRatioDown = 21, ///< "-" under the velocity graph
  StepTimeUp = 22,
  StepTimeDown = 23,
  DensityUp = 24,
  DensityDown = 25,
  Pressure = 26,   ///< "Pq" under the graph
};
}  // namespace buttons

/// A rectangle of the screen [screen pixels, corners inclusive].
struct ScreenArea {
  int x1, y1, x2, y2;
};

/// Where a left click takes button id [screen pixels]: its box less the table's margins (for
/// most buttons the inside of the raised face less one pixel all round), on the screen also
/// for the buttons drawn in the graph viewport. An id without a button gives an empty area.
ScreenArea ButtonClickArea(int16_t id);
/// The inside of the raised face of button id [screen pixels]: one pixel larger all round
/// than the usual click area; the dialogs' own click area of O.K.
ScreenArea ButtonFaceArea(int16_t id);
/// The left button alone is down with the pointer inside the area (bounds inside).
bool LeftClickIn(const ScreenArea& area);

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
