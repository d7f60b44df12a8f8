#include "ui/shell_state.h"

#include <cstdio>
#include <cstdlib>

void RuntimeError(int code, const std::string& location) {
  closegraph();
  char number[8];
  std::snprintf(number, sizeof number, "%03d", code);
  WriteLine("Runtime error " + std::string(number) + " at " + location + ".");
  std::fflush(stdout);
  std::exit(code);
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
