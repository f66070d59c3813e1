#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The program speaks Czech to a Czech user and English to everyone else. Its texts are looked
// up in gettext catalogs (<locale dir>/<language>/LC_MESSAGES/telvaro.mo): the window's texts are
// written in Czech in the code, as the program first spoke only Czech, and the English catalog
// carries them in English; the texts that came later are written in English, and the Czech
// catalog carries them in Czech. A text no catalog holds shows as written.
enum class MessageLanguage { Czech, English };

// The language the environment asks for, read as the C library reads it: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG; Czech for a name that begins with "cs", English for
// anything else (the C locale and an empty environment too).
MessageLanguage LanguageOfEnvironment(const std::function<const char*(const char*)>& getenv =
                                          [](const char* name) { return std::getenv(name); });

// Makes the program's texts speak `language` from the catalogs under `localeDir`, whether or not
// the system has the user's locale installed. Call once, at the start, before any thread is made:
// it sets LANGUAGE and the messages' locale of the process.
void UseMessageLanguage(MessageLanguage language, const std::string& localeDir);

// The environment a program started from here gets ("NAME=value" each): this process's, with
// LANGUAGE as the user had it, so that the browser the program opens speaks the user's languages,
// not the one of the two this program chose.
std::vector<std::string> EnvironmentForChildren();

// The text in the language in use (UTF-8); the empty text stays empty.
const char* Tr(const char* text);
// The form of a counted text for `count` in the language in use: Czech has three.
const char* TrPlural(const char* singular, const char* plural, unsigned long count);
// Marks a text to be translated where it is used (for tables and constants): returns it as it is.
constexpr const char* TrNoop(const char* text) { return text; }

// Puts the values in place of %1, %2, ... (at most nine) in a translated text, so that each
// language may order them as it needs; "%%" is a percent sign.
std::string Fill(std::string_view text, std::span<const std::string_view> values);
inline std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    return Fill(text, std::span<const std::string_view>(values.begin(), values.size()));
}

}  // namespace os
