/*
 * Builds the comparison key of a name by decoding UTF-8 one code point at a time, folding ASCII
 * capitals and the letters from U+00C0 to U+017F through a lookup table, and collapsing white
 * space.
 */
#include "guide/MatchKey.h"

#include "platform/text/Utf8.h"

namespace guide {

namespace {

using namespace std::string_view_literals;

// The base letter of U+00C0..U+017F, in lower case; '\0' where a code point has none (× and ÷).
constexpr std::string_view LatinBase =
    // U+00C0..U+00FF
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyts"
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyty"
    // U+0100..U+017F
    "aaaaaacccccccc"
    "dddd"
    "eeeeeeeeee"
    "gggggggg"
    "hhhh"
    "iiiiiiiiiiii"
    "jj"
    "kkk"
    "llllllllll"
    "nnnnnnnnn"
    "oooooooo"
    "rrrrrr"
    "ssssssss"
    "tttttt"
    "uuuuuuuuuuuu"
    "ww"
    "yyy"
    "zzzzzz"
    "s"sv;
// The sv literal keeps the embedded '\0' entries and counts them in its size; the assert holds the
// table to one entry per code point of the range.
static_assert(LatinBase.size() == 0x180 - 0xC0);

char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    // Code points whose entry is '\0', and any outside the range, pass through unchanged.
    if (c >= 0xC0 && c < 0x180 && LatinBase[c - 0xC0] != '\0') return char32_t(LatinBase[c - 0xC0]);
    return c;
}

// U+00A0, the no-break space, is a blank too.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }

}  // namespace

std::string MatchKey(std::string_view utf8) {
    std::string key;
    key.reserve(utf8.size());
    bool blank = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const platform::Utf8Sequence s = platform::ReadUtf8(utf8, pos);
        pos += s.Length;
        if (IsSpace(s.CodePoint)) {
            // Blanks before the first character leave `blank` false, and trailing ones never reach
            // the key because a blank is written only before a following character.
            blank = !key.empty();
            continue;
        }
        if (blank) key += ' ';
        blank = false;
        platform::AppendUtf8(key, Fold(s.CodePoint));
    }
    return key;
}

}  // namespace guide
