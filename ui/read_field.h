// One-line text entry on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

#include "ui/device/device.h"

/// True for a character the field takes: 33..122 (no blank, none of the braces and tilde).
bool FieldTakes(char ch);

/// Reads up to maxLen characters typed at (x, y) into text, echoing them with a cursor; kind
/// says what the field takes, for a page that offers keys on the screen.
void ReadField(int16_t x, int16_t y, std::string& text, uint8_t maxLen, bool allowEmpty,
               device::FieldKind kind);
