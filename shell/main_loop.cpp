#include "shell/main_loop.h"

#include <cstdlib>
#include <string>

#include "core/sim_state.h"
#include "io/config_startup.h"
#include "io/constants_dialog.h"
#include "io/save_load.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/popups.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/calc_run.h"
#include "views/graph_view.h"
#include "views/image_view.h"

namespace {

/// The main menu: buttons 3..10, then Constants; this also refreshes the settings panel.
void DrawMenu() {
  for (int16_t id = 3; id <= 10; ++id) DrawButton(id, 0);
  DrawButton(1, 0);
}

/// Start-up step 8 and the return from a cancelled exit.
void MenuRedraw() {
  MouseShow();
  DrawMenu();
}

/// The command fires on its key or on a left click in its area (bounds inclusive).
bool Fires(char key, int x1, int y1, int x2, int y2) {
  return LastKey == key || LeftClickIn(x1, y1, x2, y2);
}

/// Standard sequence: forget the key, show the button pressed until the left button is let
/// go (wherever the pointer is then), and raise it again.
void PressButton(int16_t id) {
  LastKey = ' ';
  DrawButton(id, 1);
  do {
    ReadMouseState();
  } while (MouseState.MouseButtons == 1);
  DrawButton(id, 0);
}

/// Run guard of Image and cAlc.: a usable room and steps left to make.
bool RunGuard() {
  return SimState.Diameter != 0 && SimState.RoomSize > 0 &&
         SimState.StepNumber <= SimState.NumSteps;
}

void SetGraphViewport() { setviewport(9, 29, 411, 431, true); }
void SetFullViewport() { setviewport(0, 0, 639, 479, false); }

/// A graph command whose button lies at the foot of the work area.
void ShowGraph(int16_t button, const std::string& kind) {
  SetGraphViewport();
  PressButton(button);
  GraphView(kind);
  CurrentGraph = kind;
  SetFullViewport();
}

/// X ratio up (+1) or down (-1) within 0..20, and its new value under the velocity graph.
void ChangeXRatio(int16_t button, int step) {
  SetGraphViewport();
  PressButton(button);
  XRatioStep = static_cast<int16_t>(XRatioStep + step);
  if (XRatioStep > 20) XRatioStep = 20;
  if (XRatioStep < 0) XRatioStep = 0;
  MouseHide();
  setfillstyle(SOLID_FILL, 8);
  bar(329, 390, 355, 398);
  setcolor(15);
  outtextxy(330, 391, IntText(10 * XRatioStep + 10));
  MouseShow();
  SetFullViewport();
}

/// Leaves the program the regular way: text screen, closing text, exit code 0.
[[noreturn]] void CloseProgram() {
  closegraph();
  LastKey = ' ';
  WriteLine("Thank You for using");
  WriteLine("Molecular dynamics v1.1");
  WriteLine("");
  WriteLine(AuthorName);
  std::exit(0);
}

/// Closing the window counts as Yes at the exit prompt.
void QuitHandler() { CloseProgram(); }

/// The exit confirmation in the info panel: Yes ends the program, No returns to the menu.
void ConfirmExit() {
  MouseSetRange(416, 26, 639, 430);
  PressButton(5);
  MouseHide();
  setcolor(4);
  outtextxy(424, 410, "Exit the program ? Yes Noo");
  rectangle(422, 407, 632, 420);
  line(570, 407, 570, 420);
  line(603, 407, 603, 420);
  MouseShow();
  for (;;) {
    ReadMouseState();
    ReadWaitingKey();
    if (LeftClickIn(604, 408, 631, 419) || LastKey == 'n') {
      MouseHide();
      setfillstyle(SOLID_FILL, 0);
      bar(421, 406, 633, 421);
      LastKey = ' ';
      MenuRedraw();
      return;
    }
    if (LeftClickIn(571, 408, 602, 419) || LastKey == 'y') CloseProgram();
  }
}

/// One pass of the main loop: read the input and test every command in its order.
void PollPass() {
  MouseSetRange(1, 26, 639, 440);
  ReadWaitingKey();
  ReadMouseState();

  if (Fires('h', 494, 219, 556, 229)) {
    PressButton(10);
    HelpWindow();
  }
  if (Fires('t', 424, 219, 489, 229)) {
    PressButton(9);
    AuthorWindow();
  }
  if (Fires('c', 424, 60, 521, 72)) {
    PressButton(1);
    ConstantsDialog();
  }
  if (Fires('s', 434, 120, 495, 127)) {
    PressButton(8);
    SaveLoadData("save");
  }
  if (Fires('l', 434, 105, 495, 112)) {
    PressButton(7);
    SaveLoadData("load");
  }
  if (Fires('i', 552, 120, 613, 127) && RunGuard()) {
    PressButton(4);
    ImageView();
  }
  if (Fires('a', 552, 105, 613, 112) && RunGuard()) {
    PressButton(3);
    CalcRun();
    // The run left the text screen: the main screen is built anew.
    InitScreen();
    MouseSetRange(416, 26, 639, 240);
    MouseShow();
    DrawMenu();
  }
  if (LastKey == 'g' || LastKey == 'm' || LeftClickIn(530, 60, 627, 72) ||
      LeftClickIn(13, 416, 49, 428)) {
    DrawButton(6, 1);
    ShowGraph(14, "Lm");
    DrawButton(6, 0);
  }
  if (Fires('p', 143, 416, 183, 428)) ShowGraph(26, "Pq");
  if (Fires('v', 99, 416, 135, 428)) ShowGraph(16, SpeedGraphName);
  if (Fires('w', 52, 416, 95, 428)) ShowGraph(15, "Wk");
  if (Fires('+', 300, 418, 308, 428) && CurrentGraph == SpeedGraphName) ChangeXRatio(20, +1);
  if (Fires('-', 311, 418, 319, 428) && CurrentGraph == SpeedGraphName) ChangeXRatio(21, -1);
  if (Fires('x', 566, 219, 627, 229)) ConfirmExit();
}

}  // namespace

int RunProgram() {
  device::SetQuitHandler(QuitHandler);

  SimState.StepTimeMax = 0.01;
  SimState.CollisionCount = 0;
  FileInUse.assign(1, ' ');  // one blank
  XRatioStep = 0;

  InitScreen();
  DrawMenu();  // the settings panel still shows zeros: nothing is read yet
  MouseShow();
  AuthorWindow();
  ReadConfig();
  MenuRedraw();

  for (;;) PollPass();
}
