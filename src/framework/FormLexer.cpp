/*
 * Splits the text of a form description into tokens, one token ahead. The constructor scans the
 * first token into current_, and each Take hands it out and scans the next, so the parser always
 * sees one token of lookahead. SkipBlanks counts newlines into line_, and each token records the
 * line it starts on for error messages. TakeBinary is the one exception to token-by-token reading:
 * once the parser holds a '{' token, it reads the raw hex pairs straight from the text up to '}'
 * and then resumes normal scanning. All errors go through ThrowFormSyntaxError as EReadError.
 */
#include "framework/FormLexer.h"

#include <charconv>
#include <limits>

#include "framework/Exceptions.h"
#include "framework/IdentMap.h"
#include "platform/text/Utf8.h"

namespace framework {

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Assumes c has already passed IsHexDigit.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

constexpr std::string_view kSymbols = "=:[]()<>{},+";
}  // namespace

void ThrowFormSyntaxError(const std::string& what, int line) {
    throw EReadError(what + " (line " + std::to_string(line) + ")");
}

// Only identifier tokens can match, so a quoted 'object' is never a keyword.
bool FormToken::IsKeyword(std::string_view word) const {
    return Kind == Type::Ident && SameText(Text, word);
}

FormLexer::FormLexer(std::string_view text) : text_(text) { Scan(); }

// Returns '\0' past the end, which no scanning loop accepts, so the loops stop at the end without
// their own bounds checks.
char FormLexer::Peek(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

FormToken FormLexer::Take() {
    // Moving out is harmless because Scan starts by resetting current_.
    FormToken token = std::move(current_);
    Scan();
    return token;
}

void FormLexer::SkipBlanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') {
            ++line_;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return;
        }
        ++pos_;
    }
}

void FormLexer::Scan() {
    SkipBlanks();
    // At the end of the text the token stays a default FormToken that carries only the line.
    current_ = FormToken{};
    current_.Line = line_;
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (IsLetter(c)) {
        ScanIdent();
    } else if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
        ScanNumber();
    } else if (c == '\'' || c == '#') {
        ScanString();
    } else if (kSymbols.find(c) != std::string_view::npos) {
        current_.Kind = FormToken::Type::Symbol;
        current_.Symbol = c;
        ++pos_;
    } else {
        ThrowFormSyntaxError("Invalid character '" + std::string(1, c) + "'", line_);
    }
}

void FormLexer::ScanIdent() {
    // Dotted names ("Font.Height", "Items.Strings") are one token.
    const std::size_t start = pos_;
    while (IsLetter(Peek()) || IsDigit(Peek()) || (Peek() == '.' && IsLetter(Peek(1)))) ++pos_;
    current_.Kind = FormToken::Type::Ident;
    current_.Text = std::string(text_.substr(start, pos_ - start));
}

void FormLexer::ScanNumber() {
    const bool negative = Peek() == '-';
    if (negative) ++pos_;
    if (Peek() == '$') {
        ++pos_;
        ScanHexNumber(negative);
    } else {
        // The sign stays in the parsed range, so from_chars reads "-12" as -12.
        ScanDecimalNumber(negative ? pos_ - 1 : pos_);
    }
}

void FormLexer::ScanHexNumber(bool negative) {
    std::uint64_t value = 0;
    const std::size_t start = pos_;
    while (IsHexDigit(Peek())) {
        // Checked before the shift, so at most 16 significant hex digits fit; leading zeros never
        // trip it.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            ThrowFormSyntaxError("Number out of range", line_);
        }
        value = (value << 4) | static_cast<std::uint64_t>(HexValue(Peek()));
        ++pos_;
    }
    if (pos_ == start) ThrowFormSyntaxError("Hexadecimal digits expected", line_);
    // $FFFFFFFFFFFFFFFF spells -1, as a 64-bit mask would.
    const auto bits = static_cast<std::int64_t>(value);
    current_.Kind = FormToken::Type::Integer;
    // Negation wraps in unsigned arithmetic: -$10 gives 0 - 16, which reads as -16.
    current_.Int = negative ? static_cast<std::int64_t>(0ULL - value) : bits;
}

void FormLexer::ScanDecimalNumber(std::size_t start) {
    bool isFloat = false;
    while (IsDigit(Peek())) ++pos_;
    // "1." without a following digit stays an integer, and the '.' is left for the next Scan.
    if (Peek() == '.' && IsDigit(Peek(1))) {
        isFloat = true;
        ++pos_;
        while (IsDigit(Peek())) ++pos_;
    }
    if ((Peek() == 'E' || Peek() == 'e') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        isFloat = true;
        // Skips the 'E' and then either the sign or the first exponent digit.
        pos_ += 2;
        while (IsDigit(Peek())) ++pos_;
    }
    // Rejects text such as "12px" instead of splitting it into two tokens.
    if (IsLetter(Peek())) ThrowFormSyntaxError("Invalid number", line_);
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    std::from_chars_result result{};
    if (isFloat) {
        current_.Kind = FormToken::Type::Float;
        result = std::from_chars(first, last, current_.Float);
    } else {
        current_.Kind = FormToken::Type::Integer;
        result = std::from_chars(first, last, current_.Int);
    }
    if (result.ec != std::errc() || result.ptr != last) {
        ThrowFormSyntaxError("Number out of range", line_);
    }
}

void FormLexer::ScanString() {
    // 'Za'#269'it': quoted parts and character codes, side by side, make one string.
    current_.Kind = FormToken::Type::String;
    // Parts must touch: a blank between 'a' and #66 ends the string.
    while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'') {
            ScanQuoted(current_.Text);
        } else {
            ScanCharCode(current_.Text);
        }
    }
}

void FormLexer::ScanQuoted(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
        if (pos_ >= text_.size() || Peek() == '\n' || Peek() == '\r') {
            ThrowFormSyntaxError("Unterminated string", line_);
        }
        const char c = text_[pos_++];
        if (c != '\'') {
            out.push_back(c);
        } else if (Peek() == '\'') {
            out.push_back('\'');
            ++pos_;
        } else {
            return;
        }
    }
}

void FormLexer::ScanCharCode(std::string& out) {
    ++pos_;  // '#'
    std::uint32_t code = 0;
    const bool hex = Peek() == '$';
    if (hex) ++pos_;
    const std::size_t start = pos_;
    while (hex ? IsHexDigit(Peek()) : IsDigit(Peek())) {
        code = hex ? code * 16 + static_cast<std::uint32_t>(HexValue(Peek()))
                   : code * 10 + static_cast<std::uint32_t>(Peek() - '0');
        // Checked after each digit, so code never exceeds 0x10FFFF * 16 + 15 and cannot overflow.
        if (code > 0x10FFFF) ThrowFormSyntaxError("Invalid character code", line_);
        ++pos_;
    }
    // "#" without digits, and codes that are not Unicode scalar values such as surrogates, are
    // rejected.
    if (pos_ == start || !platform::IsUnicodeScalar(code))
        ThrowFormSyntaxError("Invalid character code", line_);
    platform::AppendUtf8(out, code);
}

std::vector<std::uint8_t> FormLexer::TakeBinary() {
    // Scan has already consumed the '{', so pos_ is just past it.
    if (!current_.Is('{')) ThrowFormSyntaxError("'{' expected", current_.Line);
    std::vector<std::uint8_t> bytes;
    const int startLine = current_.Line;
    for (;;) {
        SkipBlanks();
        if (pos_ >= text_.size()) ThrowFormSyntaxError("'}' expected", startLine);
        if (Peek() == '}') break;
        // Blanks and line breaks may separate byte pairs but never split one; "0A 1" fails on the
        // lone "1".
        if (!IsHexDigit(Peek()) || !IsHexDigit(Peek(1))) {
            ThrowFormSyntaxError("Invalid binary data", line_);
        }
        bytes.push_back(static_cast<std::uint8_t>(HexValue(Peek()) * 16 + HexValue(Peek(1))));
        pos_ += 2;
    }
    ++pos_;  // '}'
    Scan();
    return bytes;
}

}  // namespace framework
