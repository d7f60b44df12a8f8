#include "io/constants_dialog.h"

#include <cstdint>
#include <string>

#include "core/sim_state.h"
#include "io/config_file.h"
#include "ui/device/device.h"
#include "ui/device/keys.h"
#include "ui/number_text.h"
#include "ui/place_window.h"
#include "ui/popups.h"
#include "ui/read_field.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

const std::string kDatasWrong = "Datas wrong !";
/// Shown in the place of "Datas wrong !" when the configuration file cannot be written.
const std::string kCannotSave = "Cannot save !";

/// Clears the message line of the window (both messages stand there).
void ClearMessage() {
  setfillstyle(SOLID_FILL, DarkGray);
  bar(204, 255, 204 + 8 * 13 - 1, 262);
}

/// One Change: entries are stored as soon as each is finished; attempts repeat until the
/// settings pass the rules, then the molecules are placed anew.
void Change(bool& cannotSaveShown) {
  PressButton(buttons::Change);
  if (cannotSaveShown) {
    MouseHide();
    ClearMessage();
    MouseShow();
    cannotSaveShown = false;
  }
  for (;;) {
    setcolor(White);
    ReadField(338, 190, WorkText, 3, false, device::FieldKind::Number);
    const int32_t count = EntryInteger(WorkText);
    SimState.NumMolecules = count >= INT16_MIN && count <= INT16_MAX ? static_cast<int16_t>(count) : 0;
    setcolor(DarkGray);
    outtextxy(204, 255, kDatasWrong);  // erases the message of an earlier attempt
    setcolor(White);
    ReadField(338, 200, WorkText, 5, false, device::FieldKind::Number);
    SimState.RoomDensity = EntryReal(WorkText);
    SimState.Diameter = 0.1;
    ReadField(338, 220, WorkText, 5, false, device::FieldKind::Number);
    SimState.NumSteps = EntryInteger(WorkText);
    if (SettingsPassRules()) break;
    setcolor(Red);
    outtextxy(204, 255, kDatasWrong);
  }
  PlaceMolecules();
}

void Save(bool& cannotSaveShown) {
  PressButton(buttons::SaveConstants);
  const bool saved = WriteConfig();
  if (saved && cannotSaveShown) {
    MouseHide();
    ClearMessage();
    MouseShow();
    cannotSaveShown = false;
  } else if (!saved) {
    // The program goes on with its settings; only the file could not be written.
    MouseHide();
    ClearMessage();
    const int color = getcolor();
    setcolor(Red);
    outtextxy(204, 255, kCannotSave);
    setcolor(color);
    MouseShow();
    cannotSaveShown = true;
  }
}

}  // namespace

void ConstantsDialog() {
  MouseHide();
  void* saved = SaveScreenArea(185, 150, 405, 350, "ConstantsDialog");

  setfillstyle(SOLID_FILL, DarkGray);
  bar(185, 150, 405, 350);
  setcolor(White);
  rectangle(185, 150, 405, 350);
  setcolor(LightGray);
  rectangle(195, 185, 395, 245);
  setcolor(Cyan);
  outtextxy(202, 160, "Settings:");
  line(202, 168, 265, 168);
  DrawButton(buttons::Ok, 0);
  DrawButton(buttons::Change, 0);
  DrawButton(buttons::SaveConstants, 0);
  setcolor(White);
  WorkText = IntText(SimState.NumMolecules);
  outtextxy(202, 190, "Number of molec. :" + WorkText);
  WorkText = FixedText(SimState.RoomDensity, 3);
  outtextxy(202, 200, "Room density     :" + WorkText);
  WorkText = FixedText(SimState.Diameter, 3);
  outtextxy(202, 210, "Molecule diameter:" + WorkText);
  WorkText = IntText(SimState.NumSteps);
  outtextxy(202, 220, "Number of steps  :" + WorkText);
  MouseShow();
  MouseSetRange(10, 10, 632, 370);

  bool cannotSaveShown = false;
  for (;;) {
    if (LeftClickIn(ButtonClickArea(buttons::Change)) || LastKey == 'c') Change(cannotSaveShown);
    if (LeftClickIn(ButtonClickArea(buttons::SaveConstants)) || LastKey == 's') Save(cannotSaveShown);
    ReadWaitingKey();
    ReadMouseState();
    if (LastKey == keys::Enter || LeftClickIn(ButtonFaceArea(buttons::Ok))) break;
  }

  CloseDialog(185, 150, saved);
}
