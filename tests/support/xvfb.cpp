/*
 * Starts one private X server for the test process and acts on its windows as an outside client:
 * finding them by title, resizing them, reading their pixels and sending keys and clicks.
 * StartXvfb must succeed before an XDisplay is made, because it sets the DISPLAY variable by which
 * the connection is opened. The server is shared by the whole process and stopped at exit.
 * Requests that change a window end with XSync, so the server has handled them on return.
 */
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>

namespace support {
namespace {

pid_t xvfbPid = 0;

// Waiting after the signal reaps the child, so no zombie process is left.
void StopXvfb() {
  if (xvfbPid <= 0) return;
  ::kill(xvfbPid, SIGTERM);
  ::waitpid(xvfbPid, nullptr, 0);
  xvfbPid = 0;
}

Display* D(void* display) { return static_cast<Display*>(display); }

// Depth-first search of the window tree for a title.
Window FindTitled(Display* display, Window window, const std::string& title) {
  // The title's bytes, whatever the encoding the window gave it (a plain ASCII title reads
  // the same in each).
  XTextProperty name{};
  if (XGetWMName(display, window, &name) && name.value) {
    const bool match = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    if (match) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned k = 0; k < count && !found; ++k) {
    XWindowAttributes attributes;
    // Unmapped children are skipped with everything below them, so a window is found only once it
    // is on view.
    if (XGetWindowAttributes(display, children[k], &attributes) && attributes.map_state == IsViewable) {
      found = FindTitled(display, children[k], title);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool StartXvfb(std::string& reason) {
  // The outcome is kept for the whole process: a later call returns at once, with the same reason
  // after a failure, and does not wait for a server again.
  static std::string failure;
  static bool started = false;
  if (started) return true;
  if (!failure.empty()) {
    reason = failure;
    return false;
  }
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) {
    reason = failure = "Xvfb is not installed (Debian package xvfb)";
    return false;
  }
  int channel[2];
  if (::pipe(channel) != 0) {
    reason = failure = "no pipe for Xvfb";
    return false;
  }
  const std::string size = std::to_string(XvfbWidth) + "x" + std::to_string(XvfbHeight) + "x24";
  // The child inherits the pipe's write end across exec, so its number can be passed on the
  // command line.
  const std::string fd = std::to_string(channel[1]);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // -displayfd: Xvfb takes a free display and writes its number when it is ready.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(channel[1]);
  std::string number;
  // Each byte may take up to 10 seconds. The parent's write end is already closed, so a child that
  // dies gives end of file rather than the full wait. "99" and a newline leave number = "99" and
  // DISPLAY = ":99".
  pollfd ready{channel[0], POLLIN, 0};
  char c = 0;
  while (::poll(&ready, 1, 10000) > 0 && ::read(channel[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(channel[0]);
  // A failed fork also ends here; only a real child is signalled and reaped, as kill with -1 would
  // reach other processes.
  if (child < 0 || number.empty()) {
    if (child > 0) {
      ::kill(child, SIGTERM);
      ::waitpid(child, nullptr, 0);
    }
    reason = failure = "Xvfb did not start";
    return false;
  }
  // Set only once the server has answered, so the exit handler never sees a child already reaped
  // above.
  xvfbPid = child;
  std::atexit(StopXvfb);
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  started = true;
  return true;
}

// A null name means the display in DISPLAY. The result is null when no connection can be made,
// which the destructor allows for.
XDisplay::XDisplay() : display_(XOpenDisplay(nullptr)) {}

XDisplay::~XDisplay() {
  if (display_) XCloseDisplay(D(display_));
}

unsigned long XDisplay::WaitForWindow(const std::string& title, double seconds,
                                      const std::function<void()>& poll) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const Window found = FindTitled(D(display_), DefaultRootWindow(D(display_)), title);
    // The search comes before the clock, so even seconds = 0 looks once; running out of time
    // returns 0.
    if (found || std::chrono::steady_clock::now() > end) return found;
    // Lets a caller whose own process owns the window keep it running between searches.
    if (poll) poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void XDisplay::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes;
  width = height = 0;
  if (XGetWindowAttributes(D(display_), window, &attributes)) {
    width = attributes.width;
    height = attributes.height;
  }
}

void XDisplay::Resize(unsigned long window, int width, int height) {
  XResizeWindow(D(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits for the server, not for the window's owner, which may redraw at the new size later.
  XSync(D(display_), False);
}

std::vector<uint32_t> XDisplay::Pixels(unsigned long window, int& width, int& height) {
  // Width and height are set even when no image can be read and the list comes back empty.
  Size(window, width, height);
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(D(display_), window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // XGetPixel hides the image's byte order; the mask keeps the low 24 bits, so 0xFF102030
      // becomes 0x102030.
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return pixels;
}

// The events go straight to the window, so it needs no keyboard focus. One structure serves for
// press and release, with only the type changed between them.
void XDisplay::PressKey(unsigned long window, unsigned long keysym) {
  Display* display = D(display_);
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.subwindow = 0;
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, keysym);
  key.type = KeyPress;
  XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
  key.type = KeyRelease;
  XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
  XSync(display, False);
}

}  // namespace support

namespace support {

void XDisplay::LeftButton(unsigned long window, int x, int y, bool pressed) {
  Display* display = D(display_);
  // The pointer is moved first, so that a program asking the server for its position gets the same
  // place as the event carries.
  XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
  XButtonEvent button{};
  button.type = pressed ? ButtonPress : ButtonRelease;
  button.display = display;
  button.window = window;
  button.root = DefaultRootWindow(display);
  button.time = CurrentTime;
  button.x = x;
  button.y = y;
  button.button = Button1;
  // The state of a button event is the one just before it: no button for a press, the left one
  // held for a release.
  button.state = pressed ? 0 : Button1Mask;
  button.same_screen = True;
  XSendEvent(display, window, True, pressed ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&button));
  XSync(display, False);
}

}  // namespace support
