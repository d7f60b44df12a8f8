#include "views/image_view.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/collision.h"
#include "core/measurements.h"
#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"
#include "ui/device/device.h"
#include "ui/held_repeat.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/internal/screen_coords.h"

namespace {

// Fastest pace of a watched animation [steps per second per unit of room side]: a unit-speed
// disc then crosses about 100 pixels a second at the smallest step time, whatever the
// number of molecules.
constexpr double kStepsPerSecondPerRoomUnit = 25.0;
// A pacer that fell further behind than this [seconds] starts afresh instead of rushing.
constexpr double kPaceSlack = 0.1;

// Pixel of molecule i in the graph viewport, where the room is drawn 400 x 400 pixels: y grows
// upwards in the room and downwards on the screen.
int PixelX(int i) { return RoundCoord(SimState.X[i] / SimState.RoomSize * 400.0); }
int PixelY(int i) { return RoundCoord(400.0 - SimState.Y[i] / SimState.RoomSize * 400.0); }

// Rewrites the step-time value of the control panel.
void ShowStepTime() {
  SetFullViewport();
  setfillstyle(SOLID_FILL, DarkGray);
  bar(565, 228, 638, 238);
  outtextxy(575, 229, FixedText(SimState.StepTimeMax, 2, 3));
  SetGraphViewport();
  MouseShow();
}

// Rewrites the density value and its settings line and clears the picture: the discs come
// back at the next step with the new scale.
void ShowDensity() {
  SetFullViewport();
  setfillstyle(SOLID_FILL, DarkGray);
  bar(565, 213, 638, 223);
  outtextxy(575, 214, FixedText(SimState.RoomDensity, 2, 3));
  setcolor(Green);
  setfillstyle(SOLID_FILL, Black);
  bar(424, 308, 635, 316);
  outtextxy(424, 310, "Room density       : " + FixedText(SimState.RoomDensity, 2));
  SetGraphViewport();
  clearviewport();
  MouseShow();
}

// Pressure line of the control panel. Before any step has been counted the mean change per
// step is undefined, so the line shows 0.
void ShowPressure() {
  MouseHide();
  const double p = SimState.StepNumber >= 1 ? ComputePressure() * 10000.0 : 0.0;
  SetFullViewport();
  setfillstyle(SOLID_FILL, DarkGray);
  bar(439, 194, 630, 205);
  outtextxy(424, 195, "Pressure = " + FixedText(p, 4) + " *[10^4]");
  SetGraphViewport();
  MouseShow();
}

// One control of the panel: its button and key change a setting by a step, a value past the
// bound is set to the clamped one, and the panel shows the new value.
struct ControlRow {
  int16_t button;
  char key;
  double SimStateRecord::*setting;
  double step;     // added at each action [the setting's unit]
  double bound;    // a value above it (a positive step) or below it (a negative one) ...
  double clamped;  // ... becomes this
  void (*show)();
};

// The step-time and density controls, in the order they are tested at each step.
constexpr ControlRow kControls[] = {
    {buttons::StepTimeUp, '+', &SimStateRecord::StepTimeMax, +2.0, 20.0, 20.0, ShowStepTime},
    {buttons::StepTimeDown, '-', &SimStateRecord::StepTimeMax, -2.0, 1.0, 0.01, ShowStepTime},
    {buttons::DensityUp, '/', &SimStateRecord::RoomDensity, +0.01, 0.8, 0.8, ShowDensity},
    {buttons::DensityDown, '*', &SimStateRecord::RoomDensity, -0.01, 0.02, 0.01, ShowDensity},
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];

// Control panel in place of the menu.
void DrawControlPanel() {
  ConfineMouseToMenu();
  MouseHide();
  ChooseOptionPanel();
  DrawButton(buttons::Stop, 0);
  for (const ControlRow& c : kControls) DrawButton(c.button, 0);
  setcolor(White);  // the caption colour DrawButton leaves, made explicit
  outtextxy(422, 214, "Density ");
  outtextxy(422, 229, "Step time max.");
  outtextxy(575, 229, FixedText(SimState.StepTimeMax, 2, 3));
  outtextxy(575, 214, FixedText(SimState.RoomDensity, 2, 3));
  setcolor(LightGray);
  line(415, 210, 639, 210);
  line(415, 225, 639, 225);
  setfillstyle(SOLID_FILL, DarkGray);
  bar(538, 83, 631, 150);
  MouseShow();
  SetGraphViewport();
  clearviewport();
}

// Waits so that a watched animation makes at most the paced number of steps per second.
// It only ever waits; what is computed does not depend on it.
void Pace(double& due) {
  due += 1.0 / (kStepsPerSecondPerRoomUnit * SimState.RoomSize);
  const double now = device::ClockSeconds();
  if (now < due) {
    device::SleepSeconds(due - now);
  } else if (now - due > kPaceSlack) {
    due = now;
  }
}

}  // namespace

void ImageViewStep(DiscPositions& drawn) {
  SimStateRecord& s = SimState;
  const int r = RoundCoord(s.Diameter / s.RoomSize * 200.0);
  BeginStep();
  // Where the discs stand: computed again only when the scale changed since they were
  // drawn (a density change), since the same coordinates at the same scale give the same
  // pixels.
  const bool known = drawn.Scale == s.RoomSize;
  drawn.Scale = s.RoomSize;
  // The counters do not change while the molecules move, so their texts are made once.
  const std::string stepText = IntText(s.StepNumber);
  const std::string collisionText = IntText(s.CollisionCount);
  // Colour of the counters as they stand on the screen in this step; -1 before the first.
  int countersColour = -1;
  for (int i = 1; i <= s.NumMolecules; ++i) {
    // Counters before every molecule, in the current colour: the panel stays current even
    // when one step takes long. Within a step only the colour can change (after the first
    // disc), and nothing else draws over the counters, so a redraw in the colour they
    // already have would put back the very same pixels; it is left out, which keeps the
    // animation about as fast as the calculation run.
    if (getcolor() != countersColour) {
      countersColour = getcolor();
      SetFullViewport();
      setfillstyle(SOLID_FILL, Black);
      bar(590, 340, 638, 360);
      outtextxy(592, 340, stepText);
      outtextxy(592, 350, collisionText);
      SetGraphViewport();
    }
    // Each disc erases its own old picture, so the others stay visible while it moves.
    setcolor(Black);
    setfillstyle(SOLID_FILL, Black);
    if (!known) {
      drawn.X[i] = PixelX(i);
      drawn.Y[i] = PixelY(i);
    }
    fillellipse(drawn.X[i], drawn.Y[i], r, r);
    setcolor(LightCyan);
    AdvanceMolecule(i, s.MinCollTime);
    setfillstyle(SOLID_FILL, LightCyan);
    drawn.X[i] = PixelX(i);
    drawn.Y[i] = PixelY(i);
    fillellipse(drawn.X[i], drawn.Y[i], r, r);
  }
}

void ImageView() {
  SimStateRecord& s = SimState;
  DrawControlPanel();

  DiscPositions drawn;
  const bool paced = device::Paced();
  double due = paced ? device::ClockSeconds() : 0.0;
  // A button held down on a control repeats it: at every step without a person, at the pace
  // of keyboard auto-repeat in front of one. A key acts once per press.
  HeldRepeat held[kControlCount] = {HeldRepeat(paced), HeldRepeat(paced), HeldRepeat(paced),
                                    HeldRepeat(paced)};
  for (bool first = true;; first = false) {
    if (paced && !first) Pace(due);

    ImageViewStep(drawn);
    ReadMouseState();
    ReadWaitingKey();
    FinishStep();  // clamp to NumSteps and the history sample of a hundredth step
    const double now = paced ? device::ClockSeconds() : 0.0;

    for (int k = 0; k < kControlCount; ++k) {
      const ControlRow& c = kControls[k];
      if (held[k].Acts(LeftClickIn(ButtonClickArea(c.button)), now) || LastKey == c.key) {
        LastKey = ' ';
        MouseHide();
        double& v = s.*c.setting;
        v = v + c.step;
        if (c.step > 0 ? v > c.bound : v < c.bound) v = c.clamped;
        c.show();
      }
    }

    ShowPressure();  // with the new density but the old room side after a change
    if (s.StepNumber >= 1) SamplePressureCurve();
    // Positions are not rescaled: the wrap brings molecules left outside back in.
    DeriveRoomSize();

    if (LeftClickIn(ButtonClickArea(buttons::Stop)) || LastKey == 's') break;
    if (s.StepNumber == s.NumSteps) break;
  }

  SetFullViewport();
  LastKey = ' ';
  DrawButton(buttons::Stop, 1);
  WaitForButtonRelease();
  ChooseOptionPanel();
  for (int16_t id = buttons::Calc; id <= buttons::Help; ++id) DrawButton(id, 0);
  DrawButton(buttons::Constants, 0);
}
