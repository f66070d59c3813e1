#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The program's one UTF-8 decoder and encoder, with one policy for what is not well formed:
// the decoder turns each malformed sequence (a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate, a value above U+10FFFF) into one U+FFFD and goes on, so a text
// with a broken byte still shows the rest; the encoder writes U+FFFD for a value that is no
// Unicode scalar. Code that must keep malformed bytes as they are (a writer that round-trips
// them) asks ReadUtf8 whether a sequence is well formed.

// The replacement character every malformed byte sequence turns into.
constexpr char32_t ReplacementChar = 0xFFFD;

// One sequence of a text.
struct Utf8Sequence {
    char32_t CodePoint = ReplacementChar;  // U+FFFD when malformed
    std::size_t Length = 1;                // bytes it takes, at least one
    bool WellFormed = false;
};

// The sequence that starts at `pos` (which must lie inside the text). A malformed one takes the
// bytes up to the first that breaks it: that byte starts the next sequence.
Utf8Sequence ReadUtf8(std::string_view text, std::size_t pos);

// Decodes UTF-8 into code points.
std::u32string DecodeUtf8(std::string_view text);

// Whether every sequence of the text is well formed.
bool IsValidUtf8(std::string_view text);

// Whether a value is a Unicode scalar: at most U+10FFFF and no surrogate.
constexpr bool IsUnicodeScalar(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(char32_t codePoint);

}  // namespace platform
