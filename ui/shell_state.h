// The shell's globals: the input state and the few values the commands share.
#pragma once

#include <cstdint>
#include <string>

#include "ui/device/device.h"

/// Mouse state as the last MouseRead left it.
struct MouseStateRecord {
  uint8_t MouseButtons = 0;  ///< bit 0 left, bit 1 right, bit 2 middle
  uint16_t MouseX = 0;       ///< [screen pixels]
  uint16_t MouseY = 0;       ///< [screen pixels]
};

inline MouseStateRecord MouseState;
/// The key last read; a blank when nothing is pending. Whatever acts on it sets it to a blank.
inline char LastKey = ' ';
/// Data file name shown beside "File in use:".
inline std::string FileInUse = " ";
/// Scratch text for numbers.
inline std::string WorkText;
/// Graph last chosen: "Lm", "Pq", "\xB3V\xB3" or "Wk"; empty at start.
inline std::string CurrentGraph;
/// Class setting of the speed histogram, 0..20.
inline int16_t XRatioStep = 0;
/// Set by InitScreen.
inline std::string AuthorName;
/// Save block of the placement window, the please-wait notice and the data-file window.
inline void* SavedImage = nullptr;

/// Graph name of the speed histogram: code 179, "V", code 179.
inline const std::string SpeedGraphName = "\xB3V\xB3";

/// MouseRead into MouseState.
inline void ReadMouseState() {
  MouseRead(MouseState.MouseButtons, MouseState.MouseX, MouseState.MouseY);
}
/// Reads the mouse until the left button alone is no longer down (a press of the left button
/// is let go of, wherever the pointer is then).
inline void WaitForButtonRelease() {
  do {
    ReadMouseState();
  } while (MouseState.MouseButtons == 1);
}
/// If a key is waiting, reads it into LastKey.
inline void ReadWaitingKey() {
  if (KeyPressed()) LastKey = ReadKey();
}
/// The left button alone is down with the pointer inside the rectangle (bounds inside).
inline bool LeftClickIn(int x1, int y1, int x2, int y2) {
  return MouseState.MouseButtons == 1 && MouseState.MouseX >= x1 && MouseState.MouseX <= x2 &&
         MouseState.MouseY >= y1 && MouseState.MouseY <= y2;
}

/// Ends the program on an error: the line on the text screen (and standard output), the
/// same text in a message box where the window shows one, then exit code code.
[[noreturn]] void EndWithError(int code, const std::string& line);

/// Ends the program with a run-time error: "Runtime error NNN at LOCATION." on the text
/// screen, exit code NNN.
[[noreturn]] void RuntimeError(int code, const std::string& location);

/// Saves the screen rectangle (viewport coordinates) in a heap block taken for it and
/// returns the block; ends the program with run-time error 203 when none can be had.
void* SaveScreenArea(int x1, int y1, int x2, int y2, const std::string& location);
/// Puts a saved area back with its top left at (x, y), gives the block back and clears
/// the pointer.
void RestoreScreenArea(int x, int y, void*& block);
