// The program's graphics, keyboard, text screen and mouse layer.
//
// The program draws into a 640x480 framebuffer of palette indices (0..15, the standard
// EGA/VGA colours) through the drawing calls below. Only a backend turns that
// buffer into pixels: the SDL window (ui/device/sdl_backend.cpp), the browser page
// (ui/device/web_backend.cpp, the browser build) or the in-memory screen of the test harness
// (ui/device/headless_backend.cpp). Nothing outside this folder includes SDL or emscripten.
#pragma once

#include <cstdint>
#include <string>

// ---- Graphics ---------------------------------------------------------------------------

/// The 16 colours of the palette by their standard names, as setcolor, setfillstyle and
/// setbkcolor take them (the value is the palette index).
enum Colour : int {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

inline constexpr int DETECT = 0;          ///< initgraph driver: detect
inline constexpr int grOk = 0;            ///< graphresult: success
inline constexpr int SOLID_FILL = 1;      ///< the only fill pattern the program uses
inline constexpr int COPY_PUT = 0;        ///< putimage mode: copy
inline constexpr int HORIZ_DIR = 0;       ///< text direction
inline constexpr int DEFAULT_FONT = 0;    ///< 8x8 bitmap font
inline constexpr int TRIPLEX_FONT = 1;    ///< stroked
inline constexpr int SMALL_FONT = 2;      ///< stroked
inline constexpr int SANS_SERIF_FONT = 3; ///< stroked
inline constexpr int GOTHIC_FONT = 4;     ///< stroked

/// Opaque handles of the linked-in driver and stroked fonts (no file is read at run time).
struct BgiDriver;
struct BgiFont;
extern const BgiDriver& EgaVgaDriver;
extern const BgiFont& GothicFont;
extern const BgiFont& SansSerifFont;
extern const BgiFont& SmallFont;
extern const BgiFont& TriplexFont;

/// Registers the linked driver; a negative result means failure.
int registerbgidriver(const BgiDriver& driver);
/// Registers a linked stroked font; a negative result means failure.
int registerbgifont(const BgiFont& font);
/// Starts the 640x480 16-colour screen: all black, full viewport, colour 15, solid white fill,
/// default font. *graphdriver 0 detects; *graphmode receives the mode.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
/// Back to the text screen; initgraph may be called again later.
void closegraph();
/// Result of the last graphics operation that can fail (0 = success); reading it resets it.
int graphresult();
/// Message text of a graphics result code.
std::string grapherrormsg(int errorcode);

void setbkcolor(int color);                 ///< background colour used by clearviewport
void setcolor(int color);                   ///< drawing colour of lines, outlines and text
int getcolor();                             ///< current drawing colour
void setfillstyle(int pattern, int color);  ///< fill colour of bar and fillellipse
void bar(int left, int top, int right, int bottom);        ///< filled, corners inclusive
void rectangle(int left, int top, int right, int bottom);  ///< one-pixel outline
void line(int x1, int y1, int x2, int y2);  ///< end points inclusive; current position kept
void moveto(int x, int y);                  ///< sets the current position
void lineto(int x, int y);                  ///< line from the current position, which moves
/// Filled in the fill colour and outlined in the drawing colour; radius 0 draws one pixel.
void fillellipse(int x, int y, int xradius, int yradius);
/// Text with its top left at (x, y) in the drawing colour; the current position is kept.
/// Bytes are characters of the PC character set (179 is the box-drawing vertical line).
void outtextxy(int x, int y, const std::string& text);
void settextstyle(int font, int direction, int charsize);  ///< font, HORIZ_DIR, size
/// Coordinates become relative to (left, top); clip confines drawing to the rectangle.
void setviewport(int left, int top, int right, int bottom, bool clip);
void clearviewport();  ///< fills the viewport with the background colour
/// Bytes needed by getimage for the rectangle.
unsigned imagesize(int left, int top, int right, int bottom);
/// Copies a screen rectangle (viewport coordinates) into a block of imagesize bytes.
void getimage(int left, int top, int right, int bottom, void* bitmap);
/// Copies a saved rectangle back with its top left at (left, top); op is COPY_PUT.
void putimage(int left, int top, const void* bitmap, int op);

// ---- Keyboard and text screen -----------------------------------------------------------

/// True when a key is waiting; never blocks.
bool KeyPressed();
/// Waits for a key: printable characters as typed, Enter, Esc, Backspace and Tab as their
/// control codes; a key without a character gives 0 and then its scan code on the next call
/// (the codes are in ui/device/keys.h).
char ReadKey();
/// Clears the text screen.
void ClrScr();
/// Writes text on the current line of the text screen (and to standard output).
void WriteText(const std::string& text);
/// Writes text and ends the line (the line also goes to standard output).
void WriteLine(const std::string& text = std::string());

// ---- Mouse ------------------------------------------------------------------------------

void MouseShow();  ///< raises the cursor counter, never above 0; visible at 0
void MouseHide();  ///< lowers the cursor counter
/// Button mask (1 left, 2 right, 4 middle) and pointer position in screen pixels.
void MouseRead(uint8_t& buttons, uint16_t& x, uint16_t& y);
/// Confines the pointer to the rectangle (inclusive).
void MouseSetRange(int xmin, int ymin, int xmax, int ymax);

// ---- Files ------------------------------------------------------------------------------

/// True when name is not empty and names a regular file (after links) that can be opened
/// for reading; never waits, also not for a named pipe.
bool FileExists(const std::string& name);

// ---- Backends and services of the layer itself -----------------------------------------

namespace device {

/// Chooses the real window (created by initgraph).
void UseSdlBackend();
/// Chooses the browser page (the browser build only): the picture on the page's canvas, keys
/// and mouse from its events.
void UseWebBackend();
/// Chooses the in-memory screen driven by a script (its language is described at the top of
/// ui/device/headless_backend.cpp); shots go into shotsDir. Exits with code 90 when the
/// script is used up and the program has polled 10,000,000 more times.
void UseHeadlessBackend(const std::string& scriptText, const std::string& shotsDir);

/// Called when the user closes the window; it is expected not to return.
void SetQuitHandler(void (*handler)());

/// Tells the layer that the program computes between its polls (a run step), so polling
/// again and again with nothing drawn is not idle waiting and must not be slowed down.
void Working();

/// What a one-line text field of the program takes: numbers, or a name (a file name, an
/// answer). Only a hint for a page without a keyboard, which then offers fitting keys; the
/// program reads the keys it is given as ever.
enum class FieldKind { Number = 1, Name = 2 };
/// A text field of that kind waits for typing from now until FieldClosed.
void FieldOpened(FieldKind kind);
/// The text field is done.
void FieldClosed();

/// True when the backend shows the picture to a person, so animations should be paced.
bool Paced();
/// Monotonic clock [seconds].
double ClockSeconds();
/// Waits for the given time [seconds], keeping the window alive.
void SleepSeconds(double seconds);
/// The program is about to end on an error: the window shows the message in a message box
/// and waits until it is taken note of; the in-memory screen has no one to show it to. The
/// caller has written it on the text screen already.
void ShowErrorMessage(const std::string& message);

inline constexpr int ScreenWidth = 640;   ///< [pixels]
inline constexpr int ScreenHeight = 480;  ///< [pixels]

/// The framebuffer, ScreenWidth x ScreenHeight palette indices, row by row.
const uint8_t* ScreenPixels();
/// RGB of palette entry c (0..15) as 0xRRGGBB.
uint32_t PaletteRgb(int c);
/// Writes an 8-bit indexed PNG with the 16-colour palette; false on failure.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height);
/// Writes an 8-bit RGB PNG of width x height pixels, three bytes (red, green, blue) each, row
/// by row (for pictures in more colours than the palette's); false on failure.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height);
/// The 8 rows of the program's 8x8 font for character ch, the top row first, bit 7 the left
/// column: for text drawn into pictures other than the screen.
const uint8_t* FontRows(unsigned char ch);

}  // namespace device
