// The program in its window. It reads no arguments; of the environment only SDL's own
// SDL_VIDEODRIVER and SDL_RENDER_DRIVER, which choose the window system and the renderer.
#include "ui/device/device.h"
#include "shell/main_loop.h"

int main() {
  device::UseSdlBackend();
  return RunProgram();
}
