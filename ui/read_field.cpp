#include "ui/read_field.h"

#include "ui/device/device.h"
#include "ui/device/keys.h"

namespace {

/// Next key that the field answers: a character 33..122, Backspace or Enter.
/// A key without a character code (0, then its scan code) is dropped whole, so that a
/// cursor or function key never turns into a letter in the field.
char NextFieldKey() {
  for (;;) {
    while (!KeyPressed()) {
    }
    const char ch = ReadKey();
    if (ch == 0) {
      ReadKey();  // the scan code that belongs to the zero
      continue;
    }
    if (FieldTakes(ch) || ch == keys::Backspace || ch == keys::Enter) return ch;
  }
}
}  // namespace

bool FieldTakes(char ch) {
  const unsigned char code = static_cast<unsigned char>(ch);
  return code >= 33 && code <= 122;
}

void ReadField(int16_t x, int16_t y, std::string& text, uint8_t maxLen, bool allowEmpty,
               device::FieldKind kind) {
  device::FieldOpened(kind);
  text.clear();
  int n = 0;
  line(x + 8, y + 7, x + 15, y + 7);  // the cursor

  for (;;) {
    const char ch = NextFieldKey();
    if (ch == keys::Backspace) {
      if (n > 0) {
        --n;
        text.resize(static_cast<size_t>(n));
        MouseHide();
        setfillstyle(SOLID_FILL, DarkGray);
        bar(x + 8 * n + 8, y, x + 8 * n + 23, y + 7);  // the deleted character and old cursor
        outtextxy(x + 8 * n + 8, y, "_");
        MouseShow();
      }
    } else if (ch == keys::Enter) {
      if (n > 0 || allowEmpty) break;
    } else if (n < maxLen) {
      MouseHide();
      ++n;
      text += ch;
      setfillstyle(SOLID_FILL, DarkGray);
      bar(x + 8 * n, y, x + 8 * n + 15, y + 7);
      outtextxy(x + 8 * n, y, std::string(1, ch));
      outtextxy(x + 8 * n + 8, y, "_");
      MouseShow();
    }
  }

  MouseHide();
  const int color = getcolor();
  setcolor(DarkGray);
  line(x + 8 * n + 8, y + 7, x + 8 * n + 15, y + 7);
  setcolor(color);
  MouseShow();
  device::FieldClosed();
}
