/*
 * Reads weekday names and the time separator from the user's locale, converting the C library's
 * text to UTF-8 through iconv when the locale's codeset is not UTF-8. ReadUserTimeLocale asks
 * nl_langinfo_l for each item and hands T_FMT to TimeSeparatorOf, which scans it for the first
 * hour field.
 */
#include "os/Locale.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <strings.h>

#include <cstring>
#include <memory>
#include <type_traits>

namespace os {

namespace {

struct LocaleDeleter {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

class Converter {
public:
    explicit Converter(const char* fromCodeset) : cd_(iconv_open("UTF-8", fromCodeset)) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The text in UTF-8; "" when it does not convert.
    std::string ToUtf8(const std::string& text) {
        // Room for four UTF-8 bytes per input byte, the most one character can need.
        std::string out(text.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(text.data());  // iconv's signature, not written to
        std::size_t inLeft = text.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        // Resets the conversion state, so a shift state left by an earlier call cannot affect this
        // text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // An invalid or incomplete sequence fails the whole text; the caller then keeps its
        // default name, or ":" for the format.
        if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

bool IsUtf8(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

}  // namespace

std::string TimeSeparatorOf(std::string_view format) {
    // The first hour field, then the literal text up to the next field.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        char field = format[i + 1];
        // "%%" is a literal percent sign, so both characters are skipped and the second cannot
        // start a field.
        if (field == '%') {
            ++i;
            continue;
        }
        if (field != 'H' && field != 'I' && field != 'k' && field != 'l') continue;
        std::size_t start = i + 2;
        std::size_t end = format.find('%', start);
        // For "%H.%M.%S" start is 2 and end is 3, giving "."; with no later '%', end is npos and
        // substr runs to the end.
        std::string_view separator = format.substr(start, end - start);
        return separator.empty() ? ":" : std::string(separator);
    }
    return ":";
}

TimeLocale ReadUserTimeLocale() {
    TimeLocale result;
    LocaleHandle locale(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", nullptr));
    if (!locale) return result;
    const char* codeset = nl_langinfo_l(CODESET, locale.get());
    // An unknown codeset leaves the converter invalid; text then gives "", so every default stays.
    Converter converter(codeset && !IsUtf8(codeset) ? codeset : "UTF-8");
    auto text = [&](nl_item item) {
        std::string raw = nl_langinfo_l(item, locale.get());
        if (codeset && IsUtf8(codeset)) return raw;
        return converter.Valid() ? converter.ToUtf8(raw) : std::string();
    };
    static constexpr nl_item days[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (int d = 0; d < 7; ++d) {
        std::string name = text(days[d]);
        if (!name.empty()) result.LongDayNames[std::size_t(d)] = name;
    }
    result.TimeSeparator = TimeSeparatorOf(text(T_FMT));
    return result;
}

}  // namespace os
