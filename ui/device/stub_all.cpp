// Temporary: every entry point of the layer, so the program links while the layer is built.
#include <cstdio>
#include <cstdlib>
#include "ui/device/device.h"
// Answers the layer's drawing, input and clock calls with fixed values and keeps no state between
// them. Only the text output, the file test and ReadKey do real work; drawing calls leave the
// picture as it was.
struct BgiDriver { int id; };
struct BgiFont { int id; };
static const BgiDriver egaVga{0};
static const BgiFont fonts[4]{{1}, {2}, {3}, {4}};
const BgiDriver& EgaVgaDriver = egaVga;
const BgiFont& TriplexFont = fonts[0];
const BgiFont& SmallFont = fonts[1];
const BgiFont& SansSerifFont = fonts[2];
const BgiFont& GothicFont = fonts[3];
// One byte per pixel, zero from program start; ScreenPixels hands it out read-only.
static uint8_t fb[640 * 480];
int registerbgidriver(const BgiDriver&) { return 0; }
int registerbgifont(const BgiFont& f) { return f.id; }
void initgraph(int*, int* m, const char*) { if (m) *m = 2; }
void closegraph() {}
int graphresult() { return 0; }
std::string grapherrormsg(int) { return "No error"; }
void setbkcolor(int) {}
void setcolor(int) {}
int getcolor() { return 15; }
void setfillstyle(int, int) {}
void bar(int, int, int, int) {}
void rectangle(int, int, int, int) {}
void line(int, int, int, int) {}
void moveto(int, int) {}
void lineto(int, int) {}
void fillellipse(int, int, int, int) {}
void outtextxy(int, int, const std::string&) {}
void settextstyle(int, int, int) {}
void setviewport(int, int, int, int, bool) {}
void clearviewport() {}
// Both corners count, hence the + 1: (0, 0) to (9, 9) gives 8 + 10 * 10 = 108 bytes.
unsigned imagesize(int l, int t, int r, int b) { return 8u + unsigned((r - l + 1) * (b - t + 1)); }
void getimage(int, int, int, int, void*) {}
void putimage(int, int, const void*, int) {}
bool KeyPressed() { return false; }
// No key can arrive here, so a read ends the program with status 90 instead of blocking or
// returning a made-up key.
char ReadKey() { std::exit(90); }
void ClrScr() {}
void WriteText(const std::string& t) { std::fputs(t.c_str(), stdout); }
void WriteLine(const std::string& t) { std::puts(t.c_str()); std::fflush(stdout); }
void MouseShow() {}
void MouseHide() {}
void MouseRead(uint8_t& b, uint16_t& x, uint16_t& y) { b = 0; x = 0; y = 0; }
void MouseSetRange(int, int, int, int) {}
// Tests by opening for reading, so a file that exists but may not be read counts as absent.
bool FileExists(const std::string& n) { if (n.empty()) return false; FILE* f = std::fopen(n.c_str(), "rb"); if (f) std::fclose(f); return f != nullptr; }
namespace device {
void UseSdlBackend() {}
void UseHeadlessBackend(const std::string&, const std::string&) {}
void SetQuitHandler(void (*)()) {}
bool Paced() { return false; }
// Time stands still, so a loop waiting for this clock to advance would not end.
double ClockSeconds() { return 0; }
void SleepSeconds(double) {}
const uint8_t* ScreenPixels() { return fb; }
uint32_t PaletteRgb(int) { return 0; }
bool WriteIndexedPng(const std::string&, const uint8_t*, int, int) { return false; }
}
