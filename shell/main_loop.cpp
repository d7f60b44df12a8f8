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

/// The main menu: buttons 3..10 (cAlc. to Help), then Constants; this also refreshes the
/// settings panel.
void DrawMenu() {
  for (int16_t id = buttons::Calc; id <= buttons::Help; ++id) DrawButton(id, 0);
  DrawButton(buttons::Constants, 0);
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
  setfillstyle(SOLID_FILL, DarkGray);
  bar(329, 390, 355, 398);
  setcolor(White);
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
  PressButton(buttons::Exit);
  MouseHide();
  setcolor(Red);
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
      setfillstyle(SOLID_FILL, Black);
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
  PressButton(buttons::Calc);
  CalcRun();
  InitScreen();
  ConfineMouseToMenu();
  MouseShow();
  DrawMenu();
}

/// Graph: the momentum graph, with the menu's Graph button held down while it is drawn.
void MomentumCommand() {
  DrawButton(buttons::Graph, 1);
  ShowGraph(buttons::Momentum, "Lm");
  DrawButton(buttons::Graph, 0);
}

/// The speed histogram is on the screen, so its class setting may change.
bool SpeedGraphShown() { return CurrentGraph == SpeedGraphName; }

/// One row of the dispatch table.
struct CommandRow {
  std::string_view keys;  ///< each of these keys in LastKey fires the command
  int16_t buttons[2];     ///< a left click in the click area of one of these fires it (0: none)
  bool (*condition)();    ///< must hold as well; nullptr for none
  void (*handler)();
};

/// The commands in the order the poll pass tests them. Every row is tested on the input as
/// the rows before it left it, so a handler that takes the key keeps it from later rows.
const CommandRow kCommands[] = {
    {"h", {buttons::Help}, nullptr, [] { PressButton(buttons::Help); HelpWindow(); }},
    {"t", {buttons::Author}, nullptr, [] { PressButton(buttons::Author); AuthorWindow(); }},
    {"c", {buttons::Constants}, nullptr, [] { PressButton(buttons::Constants); ConstantsDialog(); }},
    {"s", {buttons::Save}, nullptr, [] { PressButton(buttons::Save); SaveLoadData("save"); }},
    {"l", {buttons::Load}, nullptr, [] { PressButton(buttons::Load); SaveLoadData("load"); }},
    {"i", {buttons::Image}, RunGuard, [] { PressButton(buttons::Image); ImageView(); }},
    {"a", {buttons::Calc}, RunGuard, CalcCommand},
    {"gm", {buttons::Graph, buttons::Momentum}, nullptr, MomentumCommand},
    {"p", {buttons::Pressure}, nullptr, [] { ShowGraph(buttons::Pressure, "Pq"); }},
    {"v", {buttons::Speeds}, nullptr, [] { ShowGraph(buttons::Speeds, SpeedGraphName); }},
    {"w", {buttons::Energy}, nullptr, [] { ShowGraph(buttons::Energy, "Wk"); }},
    {"+", {buttons::XRatioUp}, SpeedGraphShown, [] { ChangeXRatio(buttons::XRatioUp, +1); }},
    {"-", {buttons::XRatioDown}, SpeedGraphShown, [] { ChangeXRatio(buttons::XRatioDown, -1); }},
    {"x", {buttons::Exit}, nullptr, ConfirmExit},
};

/// A left click in the click area of button id (none for 0, which is no button).
bool ButtonClicked(int16_t id) { return LeftClickIn(ButtonClickArea(id)); }

/// The row fires on one of its keys or a left click in one of its areas, and its condition.
bool Fires(const CommandRow& row) {
  const bool fired = row.keys.find(LastKey) != std::string_view::npos ||
                     ButtonClicked(row.buttons[0]) || ButtonClicked(row.buttons[1]);
  return fired && (row.condition == nullptr || row.condition());
}

/// One pass of the main loop: read the input and test every command in its order.
void PollPass() {
  MouseSetRange(1, 26, 639, 440);
  ReadWaitingKey();
  ReadMouseState();
  for (const CommandRow& row : kCommands) {
    if (Fires(row)) row.handler();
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
