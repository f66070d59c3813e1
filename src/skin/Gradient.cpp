/*
 * Turns a semicolon-separated gradient string into segments, one for every full group of five
 * words.
 */
#include "skin/Gradient.h"

#include <algorithm>

#include "skin/SkinDescription.h"

namespace skin {

TsGradArray ParseGradient(std::string_view text) {
    TsGradArray segments;
    if (IsNoGradient(text)) return segments;
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The loop runs one past the end so the last word is cut even when no ';' closes it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';') {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // A trailing ";" does not start a word of its own.
    if (!words.empty() && words.back().empty()) words.pop_back();
    // Example: 12 words give two segments, and the last two words are dropped.
    for (std::size_t s = 0; s + 5 <= words.size(); s += 5) {
        TsGradPie pie;
        // Negative colours become 0 and percents are held to 0..100; the fifth word of each group
        // is never read.
        pie.Color1 = platform::ColorRef(std::max(0, StrictInteger(words[s])));
        pie.Color2 = platform::ColorRef(std::max(0, StrictInteger(words[s + 1])));
        pie.Percent = std::uint8_t(std::clamp(StrictInteger(words[s + 2]), 0, 100));
        pie.Mode = StrictInteger(words[s + 3]);
        segments.push_back(pie);
    }
    return segments;
}

}  // namespace skin
