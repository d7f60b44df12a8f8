/*
 * Ends the program on errors and saves and restores screen rectangles; a failed allocation goes
 * from SaveScreenArea through RuntimeError to EndWithError, which exits.
 */
#include "ui/shell_state.h"

#include <cstdio>
#include <cstdlib>

void EndWithError(int code, const std::string& line) {
  WriteLine(line);
  std::fflush(stdout);
  device::ShowErrorMessage(line);
  std::exit(code);
}

void RuntimeError(int code, const std::string& location) {
  closegraph();
  char number[8];
  // Pads with zeros to three digits: code 5 gives 005, code 203 stays 203.
  std::snprintf(number, sizeof number, "%03d", code);
  EndWithError(code, "Runtime error " + std::string(number) + " at " + location + ".");
}

void* SaveScreenArea(int x1, int y1, int x2, int y2, const std::string& location) {
  void* block = std::malloc(imagesize(x1, y1, x2, y2));
  if (block == nullptr) RuntimeError(203, location);
  getimage(x1, y1, x2, y2, block);
  return block;
}

void RestoreScreenArea(int x, int y, void*& block) {
  putimage(x, y, block, COPY_PUT);
  std::free(block);
  block = nullptr;
}
