#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

struct FormToken {
    enum class Type { Ident, Integer, Float, String, Symbol, End };

    Type Kind = Type::End;
    std::string Text;  // Ident: the name (dots included); String: the UTF-8 value
    std::int64_t Int = 0;
    double Float = 0.0;
    char Symbol = 0;  // one of = : [ ] ( ) < > { } , +
    int Line = 1;

    bool Is(char symbol) const { return Kind == Type::Symbol && Symbol == symbol; }
    bool IsKeyword(std::string_view word) const;
};

// Splits the text form of a form description into tokens. A string token is already the
// joined value of adjacent quoted parts and #nnn character codes; "+" between strings is
// left to the parser. Binary data is read raw on the parser's request, after a "{".
class FormLexer {
public:
    explicit FormLexer(std::string_view text);

    const FormToken& Current() const { return current_; }
    // Returns the current token and moves to the next one.
    FormToken Take();
    // With "{" as the current token: reads hex digit pairs up to "}", then moves past it.
    std::vector<std::uint8_t> TakeBinary();

private:
    void Scan();
    void SkipBlanks();
    void ScanIdent();
    void ScanNumber();
    void ScanHexNumber(bool negative);          // after the "$"
    void ScanDecimalNumber(std::size_t start);  // start: where the number, sign and all, began
    void ScanString();
    void ScanQuoted(std::string& out);
    void ScanCharCode(std::string& out);
    char Peek(std::size_t ahead = 0) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    FormToken current_;
};

// "<what> (line N)", as every syntax error of a description reads.
[[noreturn]] void ThrowFormSyntaxError(const std::string& what, int line);

}  // namespace framework
