#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace framework {

// Text to a signed 32-bit integer: leading blanks, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x" or "0x" (either case of x). Nothing may follow and the
// value must fit. Anything else raises "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace framework
