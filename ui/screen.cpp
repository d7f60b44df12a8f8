#include "ui/screen.h"

#include <string>

#include "core/sim_state.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/shell_state.h"

namespace {

/// One entry of the button table: caption, box and text point [screen or viewport pixels].
struct ButtonEntry {
  int16_t Id;
  const char* Caption;
  int X1, Y1, X2, Y2;  ///< box, corners inclusive
  int TextX, TextY;    ///< top left of the caption when raised
};

// Id 19 has no button; ids 14, 15, 16, 20, 21 and 26 are drawn inside the graph viewport,
// so their boxes are relative to its corner (9, 29).
constexpr ButtonEntry kButtons[] = {
    {1, "Constants", 422, 58, 524, 76, 439, 63},
    {2, "Stop a", 432, 103, 499, 116, 442, 105},
    {3, "cAlc.", 550, 103, 617, 116, 563, 105},
    {4, "Image", 550, 118, 617, 131, 563, 120},
    {5, "eXit", 564, 217, 631, 233, 577, 221},
    {6, "Graph G,Wk", 528, 58, 631, 76, 540, 63},
    {7, "Load", 432, 103, 499, 116, 445, 105},
    {8, "Save", 432, 118, 499, 131, 445, 120},
    {9, "auThor", 422, 217, 490, 233, 432, 221},
    {10, "Help", 492, 217, 560, 233, 510, 221},
    {11, "O.K.", 330, 300, 379, 318, 340, 305},
    {12, "Change", 260, 230, 334, 243, 270, 232},
    {13, "Save", 215, 300, 279, 318, 225, 305},
    {14, "lM", 2, 387, 44, 400, 10, 389},
    {15, "Wk", 45, 387, 87, 400, 53, 389},
    {16, "\xB3V\xB3", 88, 387, 130, 400, 96, 389},
    {17, "Accidental", 170, 180, 315, 193, 183, 182},
    {18, "Edge line", 170, 195, 315, 208, 183, 197},
    {20, "+", 288, 389, 300, 400, 290, 391},
    {21, "-", 301, 389, 313, 400, 303, 391},
    {22, "+", 538, 227, 550, 238, 540, 229},
    {23, "-", 551, 227, 563, 238, 553, 229},
    {24, "/", 538, 212, 550, 223, 540, 214},
    {25, "*", 551, 212, 563, 223, 553, 214},
    {26, "Pq", 132, 387, 174, 400, 140, 389},
};

const ButtonEntry* FindButton(int16_t id) {
  for (const ButtonEntry& b : kButtons) {
    if (b.Id == id) return &b;
  }
  return nullptr;
}

/// Registers one linked font; a failure ends the program naming the font.
void RegisterFont(const BgiFont& font, const char* name) {
  if (registerbgifont(font) < 0) FatalGraphError(name);
}

}  // namespace

void SetGraphViewport() {
  setviewport(GraphAreaLeft, GraphAreaTop, GraphAreaRight, GraphAreaBottom, true);
}

void SetFullViewport() { setviewport(0, 0, device::ScreenWidth - 1, device::ScreenHeight - 1, false); }

void ConfineMouseToMenu() { MouseSetRange(416, 26, 639, 240); }

void InitScreen() {
  ClrScr();

  if (registerbgidriver(EgaVgaDriver) < 0) FatalGraphError("EGA/VGA");
  RegisterFont(GothicFont, "Gothic");
  RegisterFont(SansSerifFont, "SansSerif");
  RegisterFont(SmallFont, "Small");
  RegisterFont(TriplexFont, "Triplex");

  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  const int result = graphresult();
  if (result != grOk) EndWithError(1, "Graphics init error: " + grapherrormsg(result));

  setbkcolor(0);
  setfillstyle(SOLID_FILL, 8);
  bar(415, 27, 638, 239);  // menu panel
  setcolor(3);
  outtextxy(422, 30, "Choose option:");
  outtextxy(422, 250, "Instructions:");
  line(422, 258, 523, 258);
  line(422, 38, 530, 38);
  outtextxy(422, 270, "File in use:");
  outtextxy(422, 285, "Settings:");
  outtextxy(100, 15, "Molecular dynamics simulation using hard spheres v1.1");

  outtextxy(20, 438, "Hard spheres - molecular dynamics for teaching computational physics");
  AuthorName = "the Hard spheres team";

  setcolor(7);
  line(7, 26, 639, 26);     // top
  line(7, 434, 414, 434);   // below the work area
  line(414, 26, 414, 434);  // between work area and panels
  line(414, 240, 639, 240); // between menu panel and info panel
  line(639, 26, 639, 434);  // right edge
  rectangle(7, 435, 639, 447);  // credit strip
  setcolor(2);
  rectangle(8, 28, 412, 432);
  rectangle(7, 27, 413, 433);

  setcolor(4);
  setfillstyle(SOLID_FILL, 0);
  bar(529, 269, 629, 277);
  outtextxy(530, 270, FileInUse);
}

void DrawButton(int16_t id, int16_t offset) {
  MouseHide();

  // The settings panel: labels rewritten in place, values on a fresh black column.
  setcolor(2);
  setfillstyle(SOLID_FILL, 0);
  bar(560, 298, 638, 357);
  WorkText = IntText(SimState.NumMolecules);
  outtextxy(424, 300, "Number of molecules: " + WorkText);
  WorkText = FixedText(SimState.RoomDensity, 3, 3);
  outtextxy(424, 310, "Room density       : " + WorkText);
  WorkText = FixedText(SimState.Diameter, 3, 3);
  outtextxy(424, 320, "Molecule diameter  : " + WorkText);
  WorkText = IntText(SimState.NumSteps);
  outtextxy(424, 330, "Number of steps    : " + WorkText);
  WorkText = IntText(SimState.StepNumber);
  outtextxy(424, 340, "Step number        : " + WorkText);
  WorkText = IntText(SimState.CollisionCount);
  outtextxy(424, 350, "Collision number   : " + WorkText);

  // Group frames of the main menu.
  setcolor(3);
  outtextxy(442, 87, "Data");
  outtextxy(555, 87, "Calculus");
  setcolor(15);
  rectangle(422, 83, 510, 150);
  rectangle(538, 83, 631, 150);
  setfillstyle(SOLID_FILL, 0);

  if (const ButtonEntry* b = FindButton(id)) {
    const int o = offset;
    bar(b->X1, b->Y1, b->X2, b->Y2);  // clears the black edge of either face
    setcolor(15);
    rectangle(b->X1 + o, b->Y1 + o, b->X2 - 2 + o, b->Y2 - 2 + o);
    setfillstyle(SOLID_FILL, 8);
    bar(b->X1 + 1 + o, b->Y1 + 1 + o, b->X2 - 3 + o, b->Y2 - 3 + o);
    outtextxy(b->TextX + o, b->TextY + o, b->Caption);
  }

  MouseShow();
}

void PressButton(int16_t id) {
  LastKey = ' ';
  DrawButton(id, 1);
  WaitForButtonRelease();
  DrawButton(id, 0);
}

void ChooseOptionPanel() {
  MouseHide();
  setfillstyle(SOLID_FILL, 8);
  bar(415, 27, 638, 239);
  setcolor(3);
  outtextxy(422, 30, "Choose option:");
  line(422, 38, 530, 38);
  MouseShow();
}

void FatalGraphError(const std::string& name) { EndWithError(1, name + ": " + grapherrormsg(graphresult())); }
