/*
 * Decodes and encodes UTF-8 one code point at a time. ReadUtf8 reports the code point at a
 * position, the bytes consumed and whether they were well formed; DecodeUtf8 and IsValidUtf8 walk
 * a string by those lengths. Malformed bytes decode to ReplacementChar rather than stopping.
 * AppendUtf8 encodes, replacing values that are not scalars.
 */
#include "platform/text/Utf8.h"

namespace platform {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence ReadUtf8(std::string_view text, std::size_t pos) {
    // pos must be below text.size(); both loops below ensure this.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {};  // a continuation byte or 0xF8..0xFF where a lead should be
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::size_t at = pos + i;
        if (at >= text.size() || !IsContinuation(static_cast<unsigned char>(text[at])))
            return {ReplacementChar, i, false};  // cut short
        value = (value << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for 0, and values IsUnicodeScalar refuses, consuming
    // the whole sequence.
    if (value < minimum || !IsUnicodeScalar(value)) return {ReplacementChar, length, false};
    return {value, length, true};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence s = ReadUtf8(text, pos);
        result.push_back(s.CodePoint);
        pos += s.Length;
    }
    return result;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence s = ReadUtf8(text, pos);
        if (!s.WellFormed) return false;
        pos += s.Length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (!IsUnicodeScalar(cp)) cp = ReplacementChar;
    const auto byte = [&out](char32_t b) { out.push_back(static_cast<char>(b)); };
    // Example: U+00E9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

std::string EncodeUtf8(char32_t codePoint) {
    std::string out;
    AppendUtf8(out, codePoint);
    return out;
}

}  // namespace platform
