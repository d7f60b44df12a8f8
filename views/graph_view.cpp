#include "views/graph_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/sim_state.h"
#include "core/speed_classes.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/internal/screen_coords.h"

// All coordinates here are relative to the graph viewport (9,29)-(411,431), set by the caller.

namespace {

// Slots of the time graphs that exist and may be plotted: none when the run has no length
// (x positions divide by NumSteps), and never beyond the last history slot.
int PlottedSlots() {
  const SimStateRecord& s = SimState;
  if (s.NumSteps <= 0) return 0;
  return std::clamp(s.StepNumber / 100, 0, MaxSamples);
}

// x of history slot k: the whole run of NumSteps steps spans x 50 to 250.
int SlotX(int k) {
  return 50 + TruncCoord(static_cast<double>(k) / SimState.NumSteps * 200.0 * 100.0);
}

// Ticks and percent labels of the time axis and the ticks of the value axis, in red;
// the kinetic-energy graph adds its value labels in the same pass.
void TimeAxes(bool energyLabels) {
  const double w1 = SimState.WkHistory[1];
  for (int i = 1; i <= 5; ++i) {
    line(50 + 40 * i, 237, 50 + 40 * i, 243);
    line(47, 320 - 40 * i, 53, 320 - 40 * i);
    outtextxy(45 + 40 * i, 250, IntText(20 * i) + "%");
    if (energyLabels && i <= 4) outtextxy(8, 82 + 40 * i, FixedText(w1 - w1 * i / 4, 1));
  }
}

// "Step Number", the step and the progress in per cent, in the current colour.
void TimeFooter() {
  const SimStateRecord& s = SimState;
  outtextxy(290, 250, "Step Number");
  outtextxy(300, 260, IntText(s.StepNumber));
  const double progress =
      s.NumSteps > 0 ? static_cast<double>(s.StepNumber) / s.NumSteps * 100.0 : 0.0;
  outtextxy(300, 270, FixedText(progress, 2) + " %");
}

// The caption of a quantity: the screen's own, or the report's.
const char* Caption(GraphLabels labels, const char* screen, const char* report) {
  return labels == GraphLabels::Screen ? screen : report;
}

void EnergyGraph(GraphLabels labels) {
  const SimStateRecord& s = SimState;
  const double w1 = s.WkHistory[1];
  TimeAxes(true);
  // The curve is scaled by the first sample; with none there is nothing to scale by.
  const int slots = w1 != 0.0 ? PlottedSlots() : 0;
  for (int k = 1; k <= slots; ++k) {
    const double wk = s.WkHistory[k];
    if (wk == 0.0) continue;  // not sampled since placement
    const int y = TruncCoord(240.0 - wk / w1 * 159.0);
    if (wk == w1) moveto(51, y);
    setcolor(Yellow);
    lineto(SlotX(k), y);
  }
  setcolor(Cyan);
  outtextxy(8, 82, FixedText(w1, 1));
  outtextxy(40, 350, "Kinetic energy");
  outtextxy(40, 65, Caption(labels, "Wk[J]", "Wk"));
  TimeFooter();
}

// One momentum curve at 4 pixels per unit, limited to y 80..320.
void MomentumCurve(const Array1<double, MaxSamples>& history, int color, int slots) {
  for (int k = 1; k <= slots; ++k) {
    int y = TruncCoord(240.0 - 4.0 * history[k]);
    if (k == 1) moveto(51, y);
    y = std::clamp(y, 80, 320);
    setcolor(color);
    lineto(SlotX(k), y);
  }
}

void MomentumGraph(GraphLabels labels) {
  const SimStateRecord& s = SimState;
  TimeAxes(false);
  const int slots = PlottedSlots();
  MomentumCurve(s.GkxHistory, Yellow, slots);
  outtextxy(8, TruncCoord(240.0 - 4.0 * s.GkxHistory[1]), FixedText(s.GkxHistory[1], 1));
  MomentumCurve(s.GkyHistory, Cyan, slots);
  // The right-hand label shows the last plotted slot; with none plotted there is none.
  if (slots >= 1) {
    int y = TruncCoord(240.0 - 4.0 * s.GkyHistory[1]);
    // On the screen the label may run into the footer's "Step Number" (rows 250 to 277 at
    // x 290 on); a report moves it just below the footer.
    if (labels == GraphLabels::Report && y > 242 && y < 278) y = 280;
    outtextxy(330, y, FixedText(s.GkyHistory[slots], 1));
  }
  setcolor(Cyan);
  outtextxy(40, 350, "Linear momentum");
  outtextxy(40, 65, Caption(labels, "Lm[pgm/s]", "Lm"));
  TimeFooter();
}

void SpeedGraph(GraphLabels labels) {
  const SimStateRecord& s = SimState;
  const int r = XRatioStep;
  const int classes = 10 * r + 10;
  DrawButton(buttons::XRatioUp, 0);
  DrawButton(buttons::XRatioDown, 0);
  setcolor(White);  // the caption colour DrawButton leaves, made explicit
  outtextxy(330, 391, IntText(classes));
  outtextxy(220, 391, "X Ratio");

  setcolor(Red);
  for (int i = 1; i <= 10; ++i) {
    line(50 + 20 * i, 237, 50 + 20 * i, 243);
    line(47, 320 - 20 * i, 53, 320 - 20 * i);
  }
  for (int i = 0; i <= 2; ++i) outtextxy(45 + 100 * i, 250, IntText(i));
  for (int i = 1; i <= 6; ++i) {
    const double count = static_cast<double>(s.NumMolecules) * i / (6.0 * (r + 2));
    outtextxy(20, 240 - 20 * i, IntText(RoundCoord(count)));
  }

  setcolor(Cyan);
  outtextxy(40, 350, "Velocity per molecules");
  outtextxy(270, 250, Caption(labels, "V[ ]", "|v|"));
  outtextxy(40, 65, "Number of molecules");

  setcolor(Yellow);
  const std::vector<int> counts = SpeedClassCounts(classes);
  for (int j = 0; j <= classes - 1; ++j) {
    const int c = counts[j];
    if (c == 0) continue;
    const int x = 50 + RoundCoord(SpeedClassUpper(j, classes) * 100.0);
    const int h = std::min(RoundCoord(120.0 * c * (r + 2) / s.NumMolecules), 160);
    line(x, 240, x, 240 - h);
  }
}

void PressureGraph() {
  const SimStateRecord& s = SimState;
  setcolor(Red);
  for (int i = 1; i <= 5; ++i) {
    line(50 + 40 * i, 237, 50 + 40 * i, 243);
    line(47, 320 - 40 * i, 53, 320 - 40 * i);
    outtextxy(35, 160, "5");
    outtextxy(85, 65, "[10^-4]");
    outtextxy(45 + 40 * i, 250, FixedText(i / 5.0, 1));
  }
  for (int slot = 1; slot <= DensitySlots; ++slot) {
    const int x = 50 + 2 * slot;
    int y = 240 - TruncCoord(s.PressureCurve[slot] / 10.0 * 160.0);
    if (slot == 1) moveto(51, y);
    if (y < 80) y = 80;
    setcolor(Yellow);
    lineto(x, y);
  }
  setcolor(Cyan);
  outtextxy(40, 350, "Pressure");
  outtextxy(290, 250, "ro");
  outtextxy(40, 65, "P[ro]");
}

}  // namespace

void GraphView(const std::string& kind, GraphLabels labels) {
  clearviewport();
  setfillstyle(SOLID_FILL, DarkGray);
  bar(0, 385, 402, 402);
  for (const int16_t id : {buttons::Momentum, buttons::Energy, buttons::Speeds, buttons::Pressure})
    DrawButton(id, 0);
  MouseHide();
  setcolor(Red);
  line(50, 240, 320, 240);
  line(50, 80, 50, 300);
  if (kind == SpeedGraphName) {
    SpeedGraph(labels);
  } else if (kind == "Wk") {
    EnergyGraph(labels);
  } else if (kind == "Lm") {
    MomentumGraph(labels);
  } else if (kind == "Pq") {
    PressureGraph();
  }
  MouseShow();
}
