#pragma once

#include <string>
#include <string_view>

namespace platform {

// The replacement character every malformed byte sequence turns into.
constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes UTF-8 into code points. Malformed input (stray continuation bytes, truncated or
// overlong sequences, surrogates, values above U+10FFFF) never stops the decoder: each bad
// sequence becomes one U+FFFD, so a label with a broken byte still shows the rest of its text.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform
