/*
 * Draws windows over the main screen and puts the covered pixels back when they close. The author
 * and help windows run SaveUnder, draw, then block in WaitForOkAndRestore, holding their save
 * block locally. The please-wait notice is split into two calls around the caller's work, so its
 * block stays in the shared SavedImage. CloseDialog does the closing half for dialogs that hold
 * their own block.
 */
#include "ui/popups.h"


#include "ui/device/device.h"
#include "ui/device/keys.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

/// Window rectangle [screen pixels] and outline colour of a pop-up.
struct PopupFrame {
  int x1, y1, x2, y2;
  int colour;
};

/// The please-wait notice.
constexpr PopupFrame kPleaseWait{200, 200, 350, 280, Green};

/// Hides the cursor and saves what the window will cover; returns the save block.
void* SaveUnder(const PopupFrame& f, const char* location) {
  // The cursor is hidden first, or its image would be saved with the background and put back later
  // as a stray mark.
  MouseHide();
  setcolor(f.colour);
  return SaveScreenArea(f.x1, f.y1, f.x2, f.y2, location);
}

/// Shows O.K., waits for a left click on it or Enter, then puts back what was covered.
void WaitForOkAndRestore(const PopupFrame& f, void* block) {
  DrawButton(buttons::Ok, 0);
  MouseShow();
  for (;;) {
    ReadMouseState();
    ReadWaitingKey();
    // For the box 330..379 by 300..318 the click area is 332..375 by 302..314. ReadWaitingKey
    // leaves LastKey alone when no key waits, so an Enter still there from before closes the
    // window at once.
    if (LeftClickIn(ButtonClickArea(buttons::Ok)) || LastKey == keys::Enter) break;
  }
  LastKey = ' ';
  MouseHide();
  // Frees the block but clears only this function's copy of the pointer; the caller's copy must
  // not be used afterwards.
  RestoreScreenArea(f.x1, f.y1, block);
  MouseShow();
}

}  // namespace

void AuthorWindow() {
  const PopupFrame f{150, 150, 400, 380, LightCyan};
  void* block = SaveUnder(f, "AuthorWindow");
  setfillstyle(SOLID_FILL, DarkGray);
  bar(f.x1, f.y1, f.x2, f.y2);
  rectangle(f.x1, f.y1, f.x2, f.y2);

  setcolor(LightCyan);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  outtextxy(170, 150, "Molecular Dynamics");
  setcolor(White);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(180, 180, "simulation using hard");
  outtextxy(180, 190, "spheres version 1.1");
  outtextxy(180, 210, "Was made for practial");
  outtextxy(180, 220, "use in computer physic");
  outtextxy(180, 340, "by " + AuthorName);
  outtextxy(175, 350, "Hard spheres project");
  outtextxy(185, 360, "computational physics");

  WaitForOkAndRestore(f, block);
}

void HelpWindow() {
  const PopupFrame f{150, 150, 410, 350, LightCyan};
  void* block = SaveUnder(f, "HelpWindow");
  setfillstyle(SOLID_FILL, DarkGray);
  bar(f.x1, f.y1, f.x2, f.y2);
  setfillstyle(SOLID_FILL, Cyan);
  bar(380, 151, 409, 180);  // under the question mark, inside the outline
  rectangle(f.x1, f.y1, f.x2, f.y2);

  setcolor(LightCyan);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  outtextxy(170, 150, "Help");
  setcolor(Red);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(390, 145, "?");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(White);
  outtextxy(160, 190, "1.Choose option  ");
  setcolor(LightGray);
  outtextxy(175, 200, "   with mouse(left button)");
  outtextxy(175, 210, "   keyboard(large character)");
  setcolor(White);
  outtextxy(160, 220, "2.Buttons:");
  setcolor(LightGray);
  outtextxy(175, 230, "Constants - change settings");
  outtextxy(175, 240, "Graph     - results");
  outtextxy(175, 250, "Calc      - calculate ");
  outtextxy(175, 260, "Image     - animation ");
  outtextxy(175, 270, "Load/Save - disk options");
  outtextxy(165, 330, "For further details see manual");

  WaitForOkAndRestore(f, block);
}

void PleaseWait() {
  // The caller has hidden the cursor; the block stays in SavedImage until ClosePleaseWait.
  setcolor(kPleaseWait.colour);
  // SavedImage holds one block at a time, so another window using it must be restored first, as
  // the placement window is.
  SavedImage = SaveScreenArea(kPleaseWait.x1, kPleaseWait.y1, kPleaseWait.x2, kPleaseWait.y2,
                              "PleaseWait");
  setfillstyle(SOLID_FILL, DarkGray);
  bar(kPleaseWait.x1, kPleaseWait.y1, kPleaseWait.x2, kPleaseWait.y2);
  rectangle(kPleaseWait.x1, kPleaseWait.y1, kPleaseWait.x2, kPleaseWait.y2);
  setcolor(LightGray);
  outtextxy(220, 240, "Please wait...");
}

void ClosePleaseWait() { RestoreScreenArea(kPleaseWait.x1, kPleaseWait.y1, SavedImage); }

void CloseDialog(int x, int y, void*& block) {
  LastKey = ' ';
  DrawButton(buttons::Ok, 1);
  // After Enter with no button down this returns after one mouse read, so O.K. looks pressed only
  // briefly.
  WaitForButtonRelease();
  MouseHide();
  RestoreScreenArea(x, y, block);
  MouseShow();
  ConfineMouseToMenu();
}
