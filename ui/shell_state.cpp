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

void* TakeSaveBlock(unsigned bytes, const std::string& location) {
  void* block = std::malloc(bytes);
  if (block == nullptr) RuntimeError(203, location);
  return block;
}
