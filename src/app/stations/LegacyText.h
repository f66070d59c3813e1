#pragma once

#include <string>
#include <string_view>

namespace app {

// Whether bytes are well-formed UTF-8 (no stray or truncated sequences, no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Windows-1250 text (the Central European code page older Czech lists are written in) as
// UTF-8. ASCII passes unchanged; the five byte values the code page leaves undefined become
// U+FFFD, so a name keeps its place and its length instead of losing letters.
std::string Windows1250ToUtf8(std::string_view bytes);

}  // namespace app
