/*
 * Writes an integer's digits in groups of three separated by blanks.
 */
#include "app/stations/NumberText.h"

namespace app {

std::string GroupedDigits(long long value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // -1234567 gives "-1 234 567".
        if (i != first && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

}  // namespace app
