#include "ui/place_window.h"


#include "core/placement.h"
#include "ui/device/device.h"
#include "ui/popups.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

/// The pointer lies on the inner area of "Accidental" with the left button alone down.
bool OnAccidental() { return LeftClickIn(ButtonClickArea(buttons::Accidental)); }

/// The pointer lies on the inner area of "Edge line" with the left button alone down.
bool OnEdgeLine() { return LeftClickIn(ButtonClickArea(buttons::EdgeLine)); }

/// Opens the choice window, waits for a choice and closes it again; on return the cursor
/// is hidden and MouseState and LastKey still hold the choice. noRoom adds the notice that
/// the previous attempt found no free place.
void AskForMode(bool noRoom) {
  MouseHide();
  setcolor(Cyan);
  SavedImage = SaveScreenArea(150, 150, 350, 300, "PlaceMolecules");
  setfillstyle(SOLID_FILL, DarkGray);
  bar(150, 150, 350, 300);
  rectangle(150, 150, 350, 300);
  outtextxy(170, 155, "Molecules position");
  line(170, 163, 315, 163);
  DrawButton(buttons::Accidental, 0);
  DrawButton(buttons::EdgeLine, 0);
  if (noRoom) {
    MouseHide();
    setcolor(Red);
    outtextxy(170, 270, "No room for them !");
    MouseShow();
  }

  MouseShow();
  for (;;) {
    ReadMouseState();
    ReadWaitingKey();
    if (LastKey == 'a' || OnAccidental() || LastKey == 'e' || OnEdgeLine()) break;
  }

  MouseHide();
  RestoreScreenArea(150, 150, SavedImage);
}

}  // namespace

void PlaceMolecules() {
  bool noRoom = false;
  for (;;) {
    AskForMode(noRoom);
    PleaseWait();
    ResetExperiment();

    // The choice is tested again on the same mouse state and key; a key and a click given
    // together can thus run both placements, the later one being the one that stays.
    PlacementResult result = PlacementResult::Placed;
    if (OnAccidental() || LastKey == 'a') {
      LastKey = ' ';
      result = PlaceInRoom(PlacementMode::Accidental);
    }
    if (result == PlacementResult::Placed && (LastKey == 'e' || OnEdgeLine())) {
      LastKey = ' ';
      result = PlaceInRoom(PlacementMode::EdgeLine);
    }

    ClosePleaseWait();
    MouseShow();
    if (result == PlacementResult::Placed) return;

    // No free place was found: the half-placed molecules are never used. Ask again, with
    // a fresh reset before the next attempt; a button still held is let go of first so it
    // does not choose again at once.
    noRoom = true;
    LastKey = ' ';
    WaitForButtonRelease();
  }
}
