// The program in its window. It reads no arguments and no environment variables.
#include "ui/device/device.h"
#include "shell/main_loop.h"

int main() {
  device::UseSdlBackend();
  return RunProgram();
}
