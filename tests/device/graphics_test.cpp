// Pixels of the drawing operations: bounds, clipping, viewports, ellipses, images and text.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/device/device_fixture.h"

using devtest::At;
using devtest::Count;
using devtest::CountAll;
using devtest::StartScreen;

namespace {

// Collects the positions of colour c as a set, so that two drawings can be compared for the same
// shape and the size is the number of pixels.
std::set<std::pair<int, int>> PixelsOf(int c) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < device::ScreenHeight; ++y) {
    for (int x = 0; x < device::ScreenWidth; ++x) {
      if (At(x, y) == c) out.emplace(x, y);
    }
  }
  return out;
}

TEST(Graphics, InitgraphStartsBlackWithFullViewportWhiteAndDefaultFont) {
  StartScreen();
  // Every setting changed here, and the bar drawn, must be gone after the second initgraph. A
  // viewport that survived would put the one-pixel bar below at (9, 29), and a surviving fill
  // style would draw it in colour 2.
  setviewport(9, 29, 411, 431, true);
  setcolor(4);
  setfillstyle(SOLID_FILL, 2);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  bar(0, 0, 50, 50);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(CountAll(0), device::ScreenWidth * device::ScreenHeight);
  EXPECT_EQ(getcolor(), 15);
  bar(0, 0, 0, 0);  // the full viewport: lands on the screen's corner, in white
  EXPECT_EQ(At(0, 0), 15);
  outtextxy(100, 100, "W");  // default font: within one 8x8 cell
  int x1, y1, x2, y2;
  // Blacks out the white corner pixel again, so that the bounding box of white holds the letter
  // alone.
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 0, 0);
  ASSERT_TRUE(devtest::Bounds(15, x1, y1, x2, y2));
  EXPECT_GE(x1, 100);
  EXPECT_LE(x2, 107);
  EXPECT_GE(y1, 100);
  EXPECT_LE(y2, 107);
}

TEST(Graphics, BarFillsCornersInclusiveWithoutOutline) {
  StartScreen();
  setcolor(14);
  setfillstyle(SOLID_FILL, 4);
  bar(10, 20, 30, 40);
  // Columns 10 to 30 and rows 20 to 40 are 21 each. The same count over the whole screen shows
  // that nothing was filled outside.
  EXPECT_EQ(Count(4, 10, 20, 30, 40), 21 * 21);
  EXPECT_EQ(CountAll(4), 21 * 21);
  EXPECT_EQ(CountAll(14), 0);
}

TEST(Graphics, RectangleIsOnePixelOutlineWithCorners) {
  StartScreen();
  setcolor(14);
  rectangle(10, 10, 20, 15);
  // Two rows of 11 pixels, then rows 11 to 14 with one pixel on each side: 22 + 8 = 30.
  EXPECT_EQ(CountAll(14), 2 * 11 + 2 * 4);
  for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {10, 15}, {20, 15}}) EXPECT_EQ(At(x, y), 14);
  EXPECT_EQ(Count(14, 11, 11, 19, 14), 0);
}

TEST(Graphics, LinesIncludeBothEndsAndDoNotDependOnDirection) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{5, 5, 50, 5}, {7, 3, 7, 40}, {0, 0, 30, 30}, {10, 40, 15, 2}, {60, 10, 3, 25}, {8, 8, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    StartScreen();
    setcolor(2);
    line(c.x1, c.y1, c.x2, c.y2);
    const auto forward = PixelsOf(2);
    EXPECT_EQ(At(c.x1, c.y1), 2);
    EXPECT_EQ(At(c.x2, c.y2), 2);
    // A line has one pixel for each step along its longer axis, both ends included: (10, 40) to
    // (15, 2) gives max(5, 38) + 1 = 39, and a line from a point to itself gives 1.
    const int length = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
    EXPECT_EQ(static_cast<int>(forward.size()), length);
    StartScreen();
    setcolor(2);
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(PixelsOf(2), forward);
  }
}

TEST(Graphics, LinetoMovesTheCurrentPositionLineAndTextDoNot) {
  StartScreen();
  setcolor(3);
  moveto(10, 10);
  lineto(40, 10);
  lineto(40, 30);  // from (40, 10)
  EXPECT_EQ(At(40, 20), 3);
  moveto(100, 100);
  line(200, 200, 220, 200);
  outtextxy(300, 300, "abc");
  lineto(100, 120);  // still from (100, 100)
  EXPECT_EQ(At(100, 110), 3);
  // Had line or outtextxy moved the current position, the last lineto would have come from about
  // (220, 200) or (300, 300) and crossed this square.
  EXPECT_EQ(Count(3, 150, 150, 199, 199), 0);
}

TEST(Graphics, ViewportMakesCoordinatesRelativeAndClipsAtEachEdge) {
  StartScreen();
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 639, 479);
  setviewport(9, 29, 411, 431, true);
  setfillstyle(SOLID_FILL, 4);
  bar(0, 0, 0, 0);
  EXPECT_EQ(At(9, 29), 4);
  bar(-50, -50, 1000, 1000);
  // The viewport's corners are inclusive: 411 - 9 + 1 = 403 columns and 431 - 29 + 1 = 403 rows.
  EXPECT_EQ(Count(4, 9, 29, 411, 431), 403 * 403);
  EXPECT_EQ(CountAll(4), 403 * 403);

  // A line across each edge stops at that edge.
  struct Edge {
    int x1, y1, x2, y2;  // viewport coordinates
    int insideX, insideY, outsideX, outsideY;  // screen pixels just in and just out
  };
  // Viewport coordinates run from 0 to 402 on both axes. Row 100 is screen row 129, so the first
  // line enters at screen column 9, and column 8 must keep the grey of the background bar.
  const Edge edges[] = {{-20, 100, 20, 100, 9, 129, 8, 129},
                        {380, 100, 450, 100, 411, 129, 412, 129},
                        {100, -20, 100, 20, 109, 29, 109, 28},
                        {100, 380, 100, 450, 109, 431, 109, 432}};
  for (const Edge& e : edges) {
    setcolor(14);
    line(e.x1, e.y1, e.x2, e.y2);
    EXPECT_EQ(At(e.insideX, e.insideY), 14) << e.x1 << "," << e.y1;
    EXPECT_EQ(At(e.outsideX, e.outsideY), 7) << e.x1 << "," << e.y1;
  }
  // Text, ellipses, rectangles and images obey the same clip.
  setcolor(15);
  // The text starts at screen column 407, so only its first five columns fit before the edge at
  // 411. The ellipse is centred on the viewport's corner and shows one quarter, and the rectangle
  // begins at screen row 449, below the viewport, and shows nothing.
  outtextxy(398, 200, "WWWW");
  fillellipse(0, 0, 20, 20);
  rectangle(-10, 420, 500, 500);
  // The four strips around the viewport must hold no white; the count inside then proves that
  // something was drawn at all.
  EXPECT_EQ(Count(15, 412, 0, 639, 479) + Count(15, 0, 0, 8, 479), 0);
  EXPECT_EQ(Count(15, 0, 0, 639, 28) + Count(15, 0, 432, 639, 479), 0);
  EXPECT_GT(Count(15, 9, 29, 411, 431), 0);
}

TEST(Graphics, ViewportWithoutClipStillStaysOnTheScreen) {
  StartScreen();
  setviewport(600, 440, 639, 479, false);
  setfillstyle(SOLID_FILL, 5);
  bar(-20, -20, 500, 500);  // unclipped: reaches beyond the viewport, but not past the screen
  // The viewport's origin still applies without clipping: 600 - 20 = 580 and 440 - 20 = 420. From
  // there to the screen's last pixel (639, 479) is a square of 60 by 60.
  EXPECT_EQ(At(580, 420), 5);
  EXPECT_EQ(Count(5, 580, 420, 639, 479), 60 * 60);
  setcolor(5);
  // Both shapes run off the screen. No pixel is checked; the calls only have to return.
  line(0, 0, 400, 300);
  fillellipse(30, 30, 80, 80);
}

TEST(Graphics, ClearviewportFillsOnlyTheViewportWithTheBackground) {
  StartScreen();
  setfillstyle(SOLID_FILL, 15);
  bar(0, 0, 639, 479);
  setbkcolor(0);
  setviewport(9, 29, 411, 431, true);
  clearviewport();
  // The screen was all white before, so equal counts inside the viewport and on the whole screen
  // mean that no pixel outside it was cleared.
  EXPECT_EQ(Count(0, 9, 29, 411, 431), 403 * 403);
  EXPECT_EQ(CountAll(0), 403 * 403);
}

TEST(Graphics, FillellipseIsSymmetricFilledAndOutlined) {
  struct Case {
    int rx, ry;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 2}, {2, 6}, {10, 7}, {25, 25}};
  const int cx = 200, cy = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radii " << c.rx << " " << c.ry);
    StartScreen();
    setcolor(14);
    setfillstyle(SOLID_FILL, 4);
    fillellipse(cx, cy, c.rx, c.ry);
    int x1, y1, x2, y2;
    ASSERT_TRUE(devtest::Bounds(14, x1, y1, x2, y2));
    EXPECT_EQ(x1, cx - c.rx);
    EXPECT_EQ(x2, cx + c.rx);
    EXPECT_EQ(y1, cy - c.ry);
    EXPECT_EQ(y2, cy + c.ry);
    EXPECT_EQ(At(cx + c.rx, cy), 14);
    EXPECT_EQ(At(cx, cy - c.ry), 14);
    // With a radius of 1 the outline may take up the centre itself, so fill is asked for only from
    // 2 on in both directions.
    if (c.rx >= 2 && c.ry >= 2) {
      EXPECT_EQ(At(cx, cy), 4);
    }
    // The scan goes one pixel beyond the radii on each side. Mirroring is about the centre pixel,
    // so column 203 is compared with 197.
    for (int y = cy - c.ry - 1; y <= cy + c.ry + 1; ++y) {
      for (int x = cx - c.rx - 1; x <= cx + c.rx + 1; ++x) {
        const int p = At(x, y);
        EXPECT_EQ(p, At(2 * cx - x, y)) << x << "," << y;
        EXPECT_EQ(p, At(x, 2 * cy - y)) << x << "," << y;
        // The outline is closed: no fill pixel touches the background.
        if (p == 4) {
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) EXPECT_NE(At(x + dx, y + dy), 0);
        }
      }
    }
  }
}

TEST(Graphics, FillellipseOfRadiusZeroDrawsOnePixelInTheDrawingColour) {
  StartScreen();
  setcolor(11);
  setfillstyle(SOLID_FILL, 4);
  fillellipse(50, 60, 0, 0);
  EXPECT_EQ(CountAll(11), 1);
  EXPECT_EQ(At(50, 60), 11);
  EXPECT_EQ(CountAll(4), 0);
}

TEST(Graphics, GetimagePutimageCopiesARectangleBackUnchanged) {
  StartScreen();
  // Sixteen stripes, each 7 pixels wide, put every colour number into the block, and the crossing
  // lines make its rows differ, so a shifted or mixed-up row would show.
  for (int k = 0; k < 16; ++k) {
    setfillstyle(SOLID_FILL, k);
    bar(150 + 7 * k, 150, 156 + 7 * k, 380);
    setcolor(15 - k);
    line(150, 150 + 10 * k, 400, 380 - 10 * k);
  }
  // The copy must be taken before the grey bar covers the picture, as it is what putimage is
  // compared with.
  const harness::Image before = harness::ScreenImage();
  // The caller provides the buffer, and imagesize with the same inclusive corners tells how many
  // bytes getimage needs.
  std::vector<uint8_t> block(imagesize(150, 150, 400, 380));
  getimage(150, 150, 400, 380, block.data());
  setfillstyle(SOLID_FILL, 8);
  // The bar reaches at least 10 pixels beyond the block on every side, so the pixels just outside
  // it show whether putimage keeps to its rectangle.
  bar(140, 140, 420, 390);
  putimage(150, 150, block.data(), COPY_PUT);
  for (int y = 150; y <= 380; ++y) {
    for (int x = 150; x <= 400; ++x) ASSERT_EQ(At(x, y), before.At(x, y)) << x << "," << y;
  }
  EXPECT_EQ(At(149, 150), 8);
  EXPECT_EQ(At(401, 380), 8);
  // Put elsewhere, and relative to a viewport: the same picture shifted.
  setviewport(9, 29, 411, 431, true);
  putimage(0, 0, block.data(), COPY_PUT);
  // Pixel (20, 100) of the block came from screen (150 + 20, 150 + 100) and now lies at the
  // viewport's origin plus the same offset.
  EXPECT_EQ(At(9 + 20, 29 + 100), before.At(170, 250));
}

TEST(Graphics, BitmapTextFillsEightByEightCellsAndKeepsOtherPixels) {
  StartScreen();
  setfillstyle(SOLID_FILL, 1);
  // A coloured ground, not black, shows whether the text paints its cell's background: the pixels
  // between the strokes must keep colour 1.
  bar(90, 40, 200, 70);
  setcolor(14);
  outtextxy(100, 50, "AA A");
  int x1, y1, x2, y2;
  ASSERT_TRUE(devtest::Bounds(14, x1, y1, x2, y2));
  EXPECT_GE(x1, 100);
  // Four cells of 8 pixels end at column 131. The letters start at 100, 108 and 124, and the blank
  // takes 116 to 123.
  EXPECT_LE(x2, 100 + 4 * 8 - 1);
  EXPECT_GE(y1, 50);
  EXPECT_LE(y2, 57);
  EXPECT_EQ(Count(14, 100, 50, 107, 57) + Count(1, 100, 50, 107, 57), 64);  // only text colour or old
  EXPECT_GT(Count(14, 100, 50, 107, 57), 8);
  EXPECT_EQ(Count(14, 116, 50, 123, 57), 0);  // the blank
  for (int y = 50; y < 58; ++y) {
    for (int x = 100; x < 108; ++x) {
      EXPECT_EQ(At(x, y) == 14, At(x + 8, y) == 14);   // same glyph one cell on
      EXPECT_EQ(At(x, y) == 14, At(x + 24, y) == 14);  // and after the blank
    }
  }
  // Upper and lower case are different glyphs.
  StartScreen();
  outtextxy(0, 0, "a");
  outtextxy(8, 0, "A");
  bool differ = false;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) differ |= At(x, y) != At(x + 8, y);
  }
  EXPECT_TRUE(differ);
}

TEST(Graphics, EveryPrintableCharacterAndTheBoxLineHaveGlyphs) {
  StartScreen();
  for (int ch = 33; ch <= 126; ++ch) {
    // Clears the cell first, or the previous character's pixels would be counted for one without a
    // glyph.
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 7, 7);
    outtextxy(0, 0, std::string(1, static_cast<char>(ch)));
    EXPECT_GT(Count(15, 0, 0, 7, 7), 0) << "character " << ch;
  }
  // Code 179 is a vertical line through the whole cell: one or two columns, all rows.
  bar(0, 0, 7, 7);
  outtextxy(0, 0, "\xB3");
  std::set<int> columns;
  std::set<int> rows;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (At(x, y) == 15) {
        columns.insert(x);
        rows.insert(y);
      }
    }
  }
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_LE(columns.size(), 2u);
  EXPECT_GE(columns.size(), 1u);
}

TEST(Graphics, StrokedTitlesHaveTheSizesTheWindowsNeed) {
  struct Case {
    int font, size;
    const char* text;
    int minWidth, maxWidth, minHeight, maxHeight;
  };
  // The limits are ranges in pixels, since stroked fonts scale with the size and their exact
  // extent is not fixed here.
  const Case cases[] = {
      {GOTHIC_FONT, 3, "Molecular Dynamics", 150, 225, 20, 32},
      {GOTHIC_FONT, 3, "Help", 25, 80, 18, 32},
      {TRIPLEX_FONT, 4, "?", 6, 30, 18, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartScreen();
    setcolor(11);
    settextstyle(c.font, HORIZ_DIR, c.size);
    outtextxy(170, 150, c.text);
    int x1, y1, x2, y2;
    ASSERT_TRUE(devtest::Bounds(11, x1, y1, x2, y2));
    EXPECT_GE(x1, 170);
    EXPECT_GE(y1, 150);
    // The ink may begin a little below the given point, as the font leaves room above its letters,
    // but by 10 pixels at most.
    EXPECT_LE(y1, 160);
    EXPECT_GE(x2 - x1 + 1, c.minWidth);
    EXPECT_LE(x2 - x1 + 1, c.maxWidth);
    EXPECT_GE(y2 - y1 + 1, c.minHeight);
    EXPECT_LE(y2 - y1 + 1, c.maxHeight);
  }
  // Small and SansSerif draw too.
  for (int font : {SMALL_FONT, SANS_SERIF_FONT}) {
    StartScreen();
    settextstyle(font, HORIZ_DIR, 4);
    outtextxy(10, 10, "Ab");
    // No colour was set since StartScreen, so the text is in the default white, 15.
    EXPECT_GT(CountAll(15), 10) << font;
  }
}

TEST(Graphics, RegistrationAndResultCodes) {
  // In BGI a registration returns a negative error code on failure, so any number from 0 up is a
  // success.
  EXPECT_GE(registerbgidriver(EgaVgaDriver), 0);
  for (const BgiFont* f : {&GothicFont, &SansSerifFont, &SmallFont, &TriplexFont}) EXPECT_GE(registerbgifont(*f), 0);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_FALSE(grapherrormsg(grOk).empty());
}

TEST(Graphics, ClosegraphTwiceIsHarmlessAndInitgraphReopens) {
  StartScreen();
  EXPECT_TRUE(device::testing::GraphicsAreOpen());
  closegraph();
  closegraph();
  EXPECT_FALSE(device::testing::GraphicsAreOpen());
  int driver = DETECT, mode = 0;
  // Opens the graphics by initgraph alone, without choosing the backend again.
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_TRUE(device::testing::GraphicsAreOpen());
}

}  // namespace
