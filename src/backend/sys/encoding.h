// Data text is Windows-1252; SDL takes UTF-8. Text is converted only where it
// meets SDL (window title, message boxes, fonts).
#pragma once

#include <string>
#include <string_view>
#include <cstdint>

namespace sys {

std::string Cp1252ToUtf8(std::string_view text);
// The Unicode code point of one Windows-1252 byte (U+FFFD where the code page has none).
uint32_t Cp1252ToUnicode(unsigned char byte);
// One Unicode code point as a Windows-1252 byte, or -1 when the code page lacks it.
int UnicodeToCp1252(uint32_t codePoint);

} // namespace sys
