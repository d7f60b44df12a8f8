// The in-memory screen of the test harness: input comes from a script, shots go to PNG files.
//
// The script language (the one description of it). One command per line; a CR before the
// line end is dropped; blank lines and lines starting with "#" are skipped. The command word
// runs to the first blank, its argument is the rest of the line.
//
//   key C          the key of the single character C (code 32 or above), as typed
//   key NAME       a named key: Enter, Esc, Backspace, Tab, Space, F1..F12, Up, Down, Left,
//                  Right, Home, End, PgUp, PgDn, Ins, Del (the codes of ui/device/keys.h);
//                  "key" followed by two blanks is the space key as well
//   type TEXT      one key per character of TEXT (everything after the first blank)
//   move X Y       the pointer to screen pixel (X, Y), kept inside the mouse range
//   click X Y      move X Y, then the left button down and up again (two button changes)
//   down           the left button down (button mask 1)
//   up             every button up (mask 0)
//   buttons MASK   the button mask 0..255 (1 left, 2 right, 4 middle)
//   idle N         lets N polls of the program pass
//   until-text T   waits until text T is written on the text screen (after the line before
//                  was taken; the line being written counts too)
//   shot NAME      writes the picture as shown (the framebuffer, or the text screen when the
//                  graphics are closed; never the cursor) as SHOTS/NAME.png; NAME has no "/"
//
// A script line takes effect when the program next polls (KeyPressed, ReadKey, MouseRead),
// and only after the line before it has been taken: a key once it has been read, a pointer
// or button change once a mouse read has returned it, an idle line after its polls, a text
// wait once the text has appeared, a shot once it has been written.
//
// Ends: a malformed line or a shot that cannot be written ends the program at once with
// exit code 2 and a message on standard error. When the script is used up, or a key, pointer
// change or text wait is not taken, for 10,000,000 polls, the program ends with exit code 90
// ("script ended", or "script ended: stalled at line N").
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"

namespace device::detail {
namespace {

constexpr long long kPollsAfterEnd = 10'000'000;
constexpr size_t kTextMemory = 1 << 16;  // [bytes] of written text kept for text waits

struct Command {
  enum Kind { Key, Move, Buttons, Idle, UntilText, Shot } kind = Key;
  KeyEvent key;
  int x = 0, y = 0;       // Move: [screen pixels]
  int buttons = 0;        // Buttons: mask
  long long count = 0;    // Idle: polls
  std::string text;       // UntilText: text; Shot: name
  int line = 0;           // script line it came from
};

[[noreturn]] void Malformed(int lineNumber, const std::string& line, const std::string& why) {
  std::fprintf(stderr, "hardspheres-headless: script line %d: \"%s\": %s\n", lineNumber,
               line.c_str(), why.c_str());
  std::exit(2);
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool ParseInt(const std::string& s, long long& value) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    value = std::stoll(s, &used);
  } catch (...) {
    return false;
  }
  return used == s.size();
}

std::vector<Command> ParseScript(const std::string& text) {
  std::vector<Command> commands;
  size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty() || line[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    const std::string arg = Trim(rest);
    const size_t firstOfLine = commands.size();
    Command c;
    if (word == "key") {
      c.kind = Command::Key;
      if (rest == " ") {
        c.key = KeyEvent{' ', 0};
      } else if (arg.size() == 1 && static_cast<unsigned char>(arg[0]) >= 32) {
        c.key = KeyEvent{arg[0], 0};
      } else if (!KeyByName(arg, c.key)) {
        Malformed(lineNumber, line, "unknown key");
      }
      commands.push_back(c);
    } else if (word == "type") {
      for (char ch : rest) commands.push_back(Command{Command::Key, KeyEvent{ch, 0}, 0, 0, 0, 0, {}});
    } else if (word == "move" || word == "click") {
      const std::string second = Trim(arg.substr(std::min(arg.size(), arg.find(' '))));
      long long x = 0, y = 0;
      if (!ParseInt(arg.substr(0, arg.find(' ')), x) || !ParseInt(second, y)) {
        Malformed(lineNumber, line, "expected X Y");
      }
      c.kind = Command::Move;
      c.x = static_cast<int>(std::clamp<long long>(x, -100000, 100000));
      c.y = static_cast<int>(std::clamp<long long>(y, -100000, 100000));
      commands.push_back(c);
      if (word == "click") {
        commands.push_back(Command{Command::Buttons, {}, 0, 0, 1, 0, {}});
        commands.push_back(Command{Command::Buttons, {}, 0, 0, 0, 0, {}});
      }
    } else if (word == "down" || word == "up") {
      if (!arg.empty()) Malformed(lineNumber, line, "takes no argument");
      commands.push_back(Command{Command::Buttons, {}, 0, 0, word == "down" ? 1 : 0, 0, {}});
    } else if (word == "buttons") {
      long long mask = 0;
      if (!ParseInt(arg, mask) || mask < 0 || mask > 255) Malformed(lineNumber, line, "expected a mask 0..255");
      commands.push_back(Command{Command::Buttons, {}, 0, 0, static_cast<int>(mask), 0, {}});
    } else if (word == "idle") {
      long long n = 0;
      if (!ParseInt(arg, n) || n < 0) Malformed(lineNumber, line, "expected a number of polls");
      commands.push_back(Command{Command::Idle, {}, 0, 0, 0, n, {}});
    } else if (word == "until-text") {
      if (rest.empty()) Malformed(lineNumber, line, "expected a text");
      commands.push_back(Command{Command::UntilText, {}, 0, 0, 0, 0, rest});
    } else if (word == "shot") {
      if (arg.empty() || arg.find('/') != std::string::npos) Malformed(lineNumber, line, "expected a name");
      commands.push_back(Command{Command::Shot, {}, 0, 0, 0, 0, arg});
    } else {
      Malformed(lineNumber, line, "unknown command");
    }
    for (size_t k = firstOfLine; k < commands.size(); ++k) commands[k].line = lineNumber;
    if (end == text.size()) break;
  }
  return commands;
}

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(const std::string& script, const std::string& shotsDir)
      : commands_(ParseScript(script)), shotsDir_(shotsDir) {}

  bool OpenGraphics(std::string&) override { return true; }

  bool PollKey() override {
    Poll();
    return keyWaiting_;
  }

  KeyEvent TakeKey() override {
    for (;;) {
      Poll();
      if (keyWaiting_) {
        keyWaiting_ = false;
        Taken();
        return key_;
      }
    }
  }

  void PollMouse(uint8_t& buttons, int& x, int& y) override {
    Poll();
    buttons = buttons_;
    x = x_;
    y = y_;
    if (mouseChanged_) {
      mouseChanged_ = false;
      Taken();
    }
  }

  void RangeChanged() override { ClampToRange(x_, y_); }

  void TextWritten(const std::string& line, bool lineEnded) override {
    if (lineEnded) {
      written_ += line;
      written_ += '\n';
      if (written_.size() > kTextMemory) {
        written_.erase(0, written_.size() - kTextMemory / 2);
        searched_ = 0;  // searched again once: no match was there, none is lost
      }
      partial_.clear();
    } else {
      partial_ = line;
    }
  }

  bool Paced() const override { return false; }
  void Sleep(double) override {}

 private:
  // One poll: lines take effect in turn as far as the ones before them are taken.
  void Poll() {
    if (keyWaiting_ || mouseChanged_ || (inEffect_ && commands_[next_ - 1].kind == Command::UntilText)) {
      // A program that never takes what the script offers would otherwise wait for ever.
      if (++pollsWithoutProgress_ > kPollsAfterEnd) {
        std::fprintf(stderr, "script ended: stalled at line %d\n", commands_[next_ - 1].line);
        std::fflush(stdout);
        std::exit(90);
      }
    }
    if (keyWaiting_ || mouseChanged_) return;
    for (;;) {
      if (inEffect_) {
        const Command& c = commands_[next_ - 1];
        if (c.kind == Command::Idle) {
          if (idleLeft_ > 0) {
            --idleLeft_;
            return;
          }
        } else if (c.kind == Command::UntilText) {
          if (!TextAppeared(c.text)) return;
        }
        inEffect_ = false;
        Taken();
      }
      if (next_ >= commands_.size()) {
        if (++pollsAfterEnd_ > kPollsAfterEnd) {
          std::fputs("script ended\n", stderr);
          std::fflush(stdout);
          std::exit(90);
        }
        return;
      }
      const Command& c = commands_[next_++];
      switch (c.kind) {
        case Command::Key:
          key_ = c.key;
          keyWaiting_ = true;
          return;
        case Command::Move:
          x_ = c.x;
          y_ = c.y;
          ClampToRange(x_, y_);
          mouseChanged_ = true;
          return;
        case Command::Buttons:
          buttons_ = static_cast<uint8_t>(c.buttons);
          mouseChanged_ = true;
          return;
        case Command::Idle:
          idleLeft_ = c.count;
          inEffect_ = true;
          break;  // this poll is the first of the idle ones
        case Command::UntilText:
          inEffect_ = true;
          break;
        case Command::Shot:
          TakeShot(c.text);
          Taken();
          break;
      }
    }
  }

  // Whether text has been written since the wait began. Each poll searches only what was
  // written since the poll before (from text's length short of it, for a text that the
  // new lines complete) and the line being written, so a long run that waits for its end
  // costs the same at every step.
  bool TextAppeared(const std::string& text) {
    const size_t back = text.empty() ? 0 : text.size() - 1;
    const size_t from = searched_ > back ? searched_ - back : 0;
    const bool found = written_.find(text, from) != std::string::npos ||
                       partial_.find(text) != std::string::npos;
    searched_ = written_.size();
    return found;
  }

  // The line in effect has been taken: text waits look only at text written from now on.
  void Taken() {
    pollsWithoutProgress_ = 0;
    written_.clear();
    partial_.clear();
    searched_ = 0;
  }

  void TakeShot(const std::string& name) {
    std::vector<uint8_t> picture(static_cast<size_t>(ScreenWidth) * ScreenHeight);
    RenderShown(picture.data());
    std::error_code error;
    std::filesystem::create_directories(shotsDir_, error);
    const std::string path = shotsDir_ + "/" + name + ".png";
    if (!WriteIndexedPng(path, picture.data(), ScreenWidth, ScreenHeight)) {
      std::fprintf(stderr, "hardspheres-headless: cannot write %s\n", path.c_str());
      std::exit(2);
    }
  }

  std::vector<Command> commands_;
  std::string shotsDir_;
  size_t next_ = 0;            // the next line to take effect
  bool inEffect_ = false;      // commands_[next_ - 1] (idle or text wait) is still running
  long long idleLeft_ = 0;     // polls the idle line still lets pass
  bool keyWaiting_ = false;
  KeyEvent key_;
  bool mouseChanged_ = false;  // a pointer or button change not yet returned by MouseRead
  uint8_t buttons_ = 0;
  int x_ = 0, y_ = 0;          // pointer [screen pixels]
  std::string written_;        // lines written since the last line was taken
  std::string partial_;        // the line being written
  size_t searched_ = 0;        // written_ up to here holds no match of the text waited for
  long long pollsAfterEnd_ = 0;
  long long pollsWithoutProgress_ = 0;  // polls while a key, pointer change or text wait is not taken
};

}  // namespace

Backend* MakeHeadlessBackend(const std::string& scriptText, const std::string& shotsDir) {
  return new HeadlessBackend(scriptText, shotsDir);
}

}  // namespace device::detail

void device::UseHeadlessBackend(const std::string& scriptText, const std::string& shotsDir) {
  detail::InstallBackend(detail::MakeHeadlessBackend(scriptText, shotsDir));
  detail::ResetLayer();
}
