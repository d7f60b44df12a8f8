#include "ui/screen.h"

#include <string>

#include "core/sim_state.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/shell_state.h"

namespace {

/// Pixels taken off each side of a button's box [pixels].
struct Margins {
  int left, top, right, bottom;
};

/// The face of a raised button is (x1, y1)-(x2-2, y2-2) with its outline; its inside, the
/// dialogs' click area of O.K., is the box less these margins.
constexpr Margins kFaceInside{1, 1, 3, 3};
/// The click area of most buttons: the face's inside less one pixel all round.
constexpr Margins kClick{2, 2, 4, 4};
/// The click area of the animation view's controls and Stop: kClick across, and the box
/// less one pixel above and below.
constexpr Margins kControlClick{2, 1, 4, 1};

/// One entry of the button table: caption, box, text point and click area [screen or
/// viewport pixels].
struct ButtonEntry {
  int16_t id;
  const char* caption;
  int x1, y1, x2, y2;  ///< box, corners inclusive
  int textX, textY;    ///< top left of the caption when raised
  Margins click;       ///< the click area: the box less these
  bool inGraph;        ///< drawn in the graph viewport: the box is relative to its corner
};

// Id 19 has no button. The buttons under the graph are drawn while the graph viewport is set,
// so their boxes are relative to its corner (9, 29); their click areas are each their own.
constexpr ButtonEntry kButtons[] = {
    {buttons::Constants, "Constants", 422, 58, 524, 76, 439, 63, {2, 2, 3, 4}, false},
    {buttons::Stop, "Stop a", 432, 103, 499, 116, 442, 105, kControlClick, false},
    {buttons::Calc, "cAlc.", 550, 103, 617, 116, 563, 105, kClick, false},
    {buttons::Image, "Image", 550, 118, 617, 131, 563, 120, kClick, false},
    {buttons::Exit, "eXit", 564, 217, 631, 233, 577, 221, kClick, false},
    {buttons::Graph, "Graph G,Wk", 528, 58, 631, 76, 540, 63, kClick, false},
    {buttons::Load, "Load", 432, 103, 499, 116, 445, 105, kClick, false},
    {buttons::Save, "Save", 432, 118, 499, 131, 445, 120, kClick, false},
    {buttons::Author, "auThor", 422, 217, 490, 233, 432, 221, {2, 2, 1, 4}, false},
    {buttons::Help, "Help", 492, 217, 560, 233, 510, 221, kClick, false},
    {buttons::Ok, "O.K.", 330, 300, 379, 318, 340, 305, kClick, false},
    {buttons::Change, "Change", 260, 230, 334, 243, 270, 232, kClick, false},
    {buttons::SaveConstants, "Save", 215, 300, 279, 318, 225, 305, kClick, false},
    {buttons::Momentum, "lM", 2, 387, 44, 400, 10, 389, {2, 0, 4, 1}, true},
    {buttons::Energy, "Wk", 45, 387, 87, 400, 53, 389, {-2, 0, 1, 1}, true},
    {buttons::Speeds, "\xB3V\xB3", 88, 387, 130, 400, 96, 389, {2, 0, 4, 1}, true},
    {buttons::Accidental, "Accidental", 170, 180, 315, 193, 183, 182, kClick, false},
    {buttons::EdgeLine, "Edge line", 170, 195, 315, 208, 183, 197, kClick, false},
    {buttons::XRatioUp, "+", 288, 389, 300, 400, 290, 391, {3, 0, 1, 1}, true},
    {buttons::XRatioDown, "-", 301, 389, 313, 400, 303, 391, {1, 0, 3, 1}, true},
    {buttons::StepTimeUp, "+", 538, 227, 550, 238, 540, 229, kControlClick, false},
    {buttons::StepTimeDown, "-", 551, 227, 563, 238, 553, 229, kControlClick, false},
    {buttons::DensityUp, "/", 538, 212, 550, 223, 540, 214, kControlClick, false},
    {buttons::DensityDown, "*", 551, 212, 563, 223, 553, 214, kControlClick, false},
    {buttons::Pressure, "Pq", 132, 387, 174, 400, 140, 389, {2, 0, 0, 1}, true},
};

const ButtonEntry* FindButton(int16_t id) {
  for (const ButtonEntry& b : kButtons) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

/// The box of an entry less the margins, on the screen.
ScreenArea AreaOf(const ButtonEntry* b, const Margins& m) {
  if (b == nullptr) return {0, 0, -1, -1};
  const int dx = b->inGraph ? GraphAreaLeft : 0;
  const int dy = b->inGraph ? GraphAreaTop : 0;
  return {b->x1 + dx + m.left, b->y1 + dy + m.top, b->x2 + dx - m.right, b->y2 + dy - m.bottom};
}

/// Registers one linked font; a failure ends the program naming the font.
void RegisterFont(const BgiFont& font, const char* name) {
  if (registerbgifont(font) < 0) FatalGraphError(name);
}

}  // namespace

ScreenArea ButtonClickArea(int16_t id) {
  const ButtonEntry* b = FindButton(id);
  return AreaOf(b, b != nullptr ? b->click : Margins{});
}

ScreenArea ButtonFaceArea(int16_t id) { return AreaOf(FindButton(id), kFaceInside); }

bool LeftClickIn(const ScreenArea& area) { return LeftClickIn(area.x1, area.y1, area.x2, area.y2); }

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

  setbkcolor(Black);
  setfillstyle(SOLID_FILL, DarkGray);
  bar(415, 27, 638, 239);  // menu panel
  setcolor(Cyan);
  outtextxy(422, 30, "Choose option:");
  outtextxy(422, 250, "Instructions:");
  line(422, 258, 523, 258);
  line(422, 38, 530, 38);
  outtextxy(422, 270, "File in use:");
  outtextxy(422, 285, "Settings:");
  outtextxy(100, 15, "Molecular dynamics simulation using hard spheres v1.1");

  outtextxy(20, 438, "Hard spheres - molecular dynamics for teaching computational physics");
  AuthorName = "the Hard spheres team";

  setcolor(LightGray);
  line(7, 26, 639, 26);     // top
  line(7, 434, 414, 434);   // below the work area
  line(414, 26, 414, 434);  // between work area and panels
  line(414, 240, 639, 240); // between menu panel and info panel
  line(639, 26, 639, 434);  // right edge
  rectangle(7, 435, 639, 447);  // credit strip
  setcolor(Green);
  rectangle(8, 28, 412, 432);
  rectangle(7, 27, 413, 433);

  setcolor(Red);
  setfillstyle(SOLID_FILL, Black);
  bar(529, 269, 629, 277);
  outtextxy(530, 270, FileInUse);
}

void DrawButton(int16_t id, int16_t offset) {
  MouseHide();

  // The settings panel: labels rewritten in place, values on a fresh black column.
  setcolor(Green);
  setfillstyle(SOLID_FILL, Black);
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
  setcolor(Cyan);
  outtextxy(442, 87, "Data");
  outtextxy(555, 87, "Calculus");
  setcolor(White);
  rectangle(422, 83, 510, 150);
  rectangle(538, 83, 631, 150);
  setfillstyle(SOLID_FILL, Black);

  if (const ButtonEntry* b = FindButton(id)) {
    const int o = offset;
    bar(b->x1, b->y1, b->x2, b->y2);  // clears the black edge of either face
    setcolor(White);
    rectangle(b->x1 + o, b->y1 + o, b->x2 - 2 + o, b->y2 - 2 + o);
    setfillstyle(SOLID_FILL, DarkGray);
    bar(b->x1 + 1 + o, b->y1 + 1 + o, b->x2 - 3 + o, b->y2 - 3 + o);
    outtextxy(b->textX + o, b->textY + o, b->caption);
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
  setfillstyle(SOLID_FILL, DarkGray);
  bar(415, 27, 638, 239);
  setcolor(Cyan);
  outtextxy(422, 30, "Choose option:");
  line(422, 38, 530, 38);
  MouseShow();
}

void FatalGraphError(const std::string& name) { EndWithError(1, name + ": " + grapherrormsg(graphresult())); }
