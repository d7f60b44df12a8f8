#include "ui/popups.h"


#include "ui/device/device.h"
#include "ui/device/keys.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

/// Window rectangle [screen pixels] and outline colour of a pop-up.
struct PopupFrame {
  int X1, Y1, X2, Y2;
  int Color;
};

/// The please-wait notice (outline colour 2).
constexpr PopupFrame kPleaseWait{200, 200, 350, 280, 2};

/// Hides the cursor and saves what the window will cover; returns the save block.
void* SaveUnder(const PopupFrame& f, const char* location) {
  MouseHide();
  setcolor(f.Color);
  return SaveScreenArea(f.X1, f.Y1, f.X2, f.Y2, location);
}

/// Shows O.K., waits for a left click on it or Enter, then puts back what was covered.
void WaitForOkAndRestore(const PopupFrame& f, void* block) {
  DrawButton(11, 0);
  MouseShow();
  for (;;) {
    ReadMouseState();
    ReadWaitingKey();
    if (LeftClickIn(332, 302, 375, 314) || LastKey == keys::Enter) break;
  }
  LastKey = ' ';
  MouseHide();
  RestoreScreenArea(f.X1, f.Y1, block);
  MouseShow();
}

}  // namespace

void AuthorWindow() {
  const PopupFrame f{150, 150, 400, 380, 11};
  void* block = SaveUnder(f, "AuthorWindow");
  setfillstyle(SOLID_FILL, 8);
  bar(f.X1, f.Y1, f.X2, f.Y2);
  rectangle(f.X1, f.Y1, f.X2, f.Y2);

  setcolor(11);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  outtextxy(170, 150, "Molecular Dynamics");
  setcolor(15);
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
  const PopupFrame f{150, 150, 410, 350, 11};
  void* block = SaveUnder(f, "HelpWindow");
  setfillstyle(SOLID_FILL, 8);
  bar(f.X1, f.Y1, f.X2, f.Y2);
  setfillstyle(SOLID_FILL, 3);
  bar(380, 151, 409, 180);  // under the question mark, inside the outline
  rectangle(f.X1, f.Y1, f.X2, f.Y2);

  setcolor(11);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  outtextxy(170, 150, "Help");
  setcolor(4);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(390, 145, "?");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(15);
  outtextxy(160, 190, "1.Choose option  ");
  setcolor(7);
  outtextxy(175, 200, "   with mouse(left button)");
  outtextxy(175, 210, "   keyboard(large character)");
  setcolor(15);
  outtextxy(160, 220, "2.Buttons:");
  setcolor(7);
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
  setcolor(kPleaseWait.Color);
  SavedImage = SaveScreenArea(kPleaseWait.X1, kPleaseWait.Y1, kPleaseWait.X2, kPleaseWait.Y2,
                              "PleaseWait");
  setfillstyle(SOLID_FILL, 8);
  bar(kPleaseWait.X1, kPleaseWait.Y1, kPleaseWait.X2, kPleaseWait.Y2);
  rectangle(kPleaseWait.X1, kPleaseWait.Y1, kPleaseWait.X2, kPleaseWait.Y2);
  setcolor(7);
  outtextxy(220, 240, "Please wait...");
}

void ClosePleaseWait() { RestoreScreenArea(kPleaseWait.X1, kPleaseWait.Y1, SavedImage); }

void CloseDialog(int x, int y, void*& block) {
  LastKey = ' ';
  DrawButton(11, 1);
  WaitForButtonRelease();
  MouseHide();
  RestoreScreenArea(x, y, block);
  MouseShow();
  ConfineMouseToMenu();
}
