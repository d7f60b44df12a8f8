// Key codes as ReadKey gives them: a key with a character gives that character (these are
// the ones without a printable glyph), a key without one gives 0 and then its PC scan code.
// The one list of them, for the backends, the device layer and every command that reads keys.
#pragma once

#include <cstdint>

namespace keys {

inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
inline constexpr char Enter = 13;
inline constexpr char Esc = 27;

/// Scan codes, given by ReadKey after a 0.
inline constexpr uint8_t ScanF1 = 59;  ///< F1..F10 are 59..68 in order
inline constexpr uint8_t ScanF10 = 68;
inline constexpr uint8_t ScanF11 = 133;
inline constexpr uint8_t ScanF12 = 134;
inline constexpr uint8_t ScanHome = 71;
inline constexpr uint8_t ScanUp = 72;
inline constexpr uint8_t ScanPageUp = 73;
inline constexpr uint8_t ScanLeft = 75;
inline constexpr uint8_t ScanRight = 77;
inline constexpr uint8_t ScanEnd = 79;
inline constexpr uint8_t ScanDown = 80;
inline constexpr uint8_t ScanPageDown = 81;
inline constexpr uint8_t ScanInsert = 82;
inline constexpr uint8_t ScanDelete = 83;

}  // namespace keys
