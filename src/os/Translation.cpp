#include "os/Translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>

extern char** environ;

namespace os {

namespace {

constexpr const char* Domain = "telvaro";

// LANGUAGE as the user had it before UseMessageLanguage set it; none: it was not set.
std::optional<std::string>& UsersLanguage() {
    static std::optional<std::string> language;
    return language;
}
bool& LanguageSet() {
    static bool set = false;
    return set;
}

std::string_view FirstEntry(std::string_view list) { return list.substr(0, list.find(':')); }

}  // namespace

MessageLanguage LanguageOfEnvironment(const std::function<const char*(const char*)>& getenv) {
    std::string_view asked;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') {
            asked = FirstEntry(value);
            if (!asked.empty()) break;
        }
    }
    return asked.substr(0, 2) == "cs" ? MessageLanguage::Czech : MessageLanguage::English;
}

void UseMessageLanguage(MessageLanguage language, const std::string& localeDir) {
    // gettext follows LANGUAGE only while the messages' locale is not C; a user whose locale is
    // not installed still gets the language asked for through C.UTF-8, which every system has.
    // The environment and the locale are the process's: this runs before any thread is made.
    // The user's own, once: a later call finds this program's choice there.
    if (!LanguageSet())
        if (const char* before = std::getenv("LANGUAGE"))  // NOLINT(concurrency-mt-unsafe)
            UsersLanguage() = before;
    LanguageSet() = true;
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    ::setenv("LANGUAGE", language == MessageLanguage::Czech ? "cs" : "en", 1);
    const char* locale = std::setlocale(LC_MESSAGES, "");  // NOLINT(concurrency-mt-unsafe)
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");  // NOLINT(concurrency-mt-unsafe)
    ::bindtextdomain(Domain, localeDir.c_str());
    ::bind_textdomain_codeset(Domain, "UTF-8");
}

std::vector<std::string> EnvironmentForChildren() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (LanguageSet() && variable.substr(0, 9) == "LANGUAGE=") continue;
        environment.emplace_back(variable);
    }
    if (LanguageSet() && UsersLanguage()) environment.push_back("LANGUAGE=" + *UsersLanguage());
    return environment;
}

// The empty text is a catalog's header, never a translation.
const char* Tr(const char* text) { return text[0] == '\0' ? text : ::dgettext(Domain, text); }

const char* TrPlural(const char* singular, const char* plural, unsigned long count) {
    return ::dngettext(Domain, singular, plural, count);
}

std::string Fill(std::string_view text, std::span<const std::string_view> values) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next == '%') {
            filled += '%';
            ++i;
        } else if (text[i] == '%' && next >= '1' && next <= '9' &&
                   std::size_t(next - '1') < values.size()) {
            filled += values[std::size_t(next - '1')];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace os
