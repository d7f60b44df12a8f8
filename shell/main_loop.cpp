#include "shell/main_loop.h"

#include <cstdlib>
#include <string>
#include <string_view>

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

/// Run guard of Image and cAlc.: a usable room and steps left to make.
bool RunGuard() {
  return SimState.Diameter != 0 && SimState.RoomSize > 0 &&
         SimState.StepNumber <= SimState.NumSteps;
}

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

/// cAlc.: the run leaves the text screen, so the main screen is built anew.
void CalcCommand() {
  PressButton(3);
  CalcRun();
  InitScreen();
  ConfineMouseToMenu();
  MouseShow();
  DrawMenu();
}

/// Graph: the momentum graph, with the menu's Graph button held down while it is drawn.
void MomentumCommand() {
  DrawButton(6, 1);
  ShowGraph(14, "Lm");
  DrawButton(6, 0);
}

/// The speed histogram is on the screen, so its class setting may change.
bool SpeedGraphShown() { return CurrentGraph == SpeedGraphName; }

/// A rectangle of the screen where a left click fires a command [screen pixels, inclusive];
/// the default is no area.
struct ClickArea {
  int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
  bool Clicked() const { return X1 <= X2 && LeftClickIn(X1, Y1, X2, Y2); }
};

/// One row of the dispatch table.
struct CommandRow {
  std::string_view Keys;  ///< each of these keys in LastKey fires the command
  ClickArea Areas[2];     ///< a left click in one of these fires it
  bool (*Condition)();    ///< must hold as well; nullptr for none
  void (*Handler)();
};

/// The commands in the order the poll pass tests them. Every row is tested on the input as
/// the rows before it left it, so a handler that takes the key keeps it from later rows.
const CommandRow kCommands[] = {
    {"h", {{494, 219, 556, 229}}, nullptr, [] { PressButton(10); HelpWindow(); }},
    {"t", {{424, 219, 489, 229}}, nullptr, [] { PressButton(9); AuthorWindow(); }},
    {"c", {{424, 60, 521, 72}}, nullptr, [] { PressButton(1); ConstantsDialog(); }},
    {"s", {{434, 120, 495, 127}}, nullptr, [] { PressButton(8); SaveLoadData("save"); }},
    {"l", {{434, 105, 495, 112}}, nullptr, [] { PressButton(7); SaveLoadData("load"); }},
    {"i", {{552, 120, 613, 127}}, RunGuard, [] { PressButton(4); ImageView(); }},
    {"a", {{552, 105, 613, 112}}, RunGuard, CalcCommand},
    {"gm", {{530, 60, 627, 72}, {13, 416, 49, 428}}, nullptr, MomentumCommand},
    {"p", {{143, 416, 183, 428}}, nullptr, [] { ShowGraph(26, "Pq"); }},
    {"v", {{99, 416, 135, 428}}, nullptr, [] { ShowGraph(16, SpeedGraphName); }},
    {"w", {{52, 416, 95, 428}}, nullptr, [] { ShowGraph(15, "Wk"); }},
    {"+", {{300, 418, 308, 428}}, SpeedGraphShown, [] { ChangeXRatio(20, +1); }},
    {"-", {{311, 418, 319, 428}}, SpeedGraphShown, [] { ChangeXRatio(21, -1); }},
    {"x", {{566, 219, 627, 229}}, nullptr, ConfirmExit},
};

/// The row fires on one of its keys or a left click in one of its areas, and its condition.
bool Fires(const CommandRow& row) {
  const bool fired = row.Keys.find(LastKey) != std::string_view::npos ||
                     row.Areas[0].Clicked() || row.Areas[1].Clicked();
  return fired && (row.Condition == nullptr || row.Condition());
}

/// One pass of the main loop: read the input and test every command in its order.
void PollPass() {
  MouseSetRange(1, 26, 639, 440);
  ReadWaitingKey();
  ReadMouseState();
  for (const CommandRow& row : kCommands) {
    if (Fires(row)) row.Handler();
  }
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
