// The data's 8-bit text is Windows-1252; SDL speaks UTF-8. These conversions run
// only where text meets SDL (fonts, message boxes, the window title, typed text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// The Unicode code point of one Windows-1252 byte. The five bytes the code page
// leaves undefined map to the C1 control of the same number, as Windows does.
uint32_t Windows1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int CodePointToWindows1252(uint32_t codePoint);
std::string Windows1252ToUtf8(std::string_view text);

} // namespace sys
