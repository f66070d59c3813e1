#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The options a user types, answered the way command-line programs answer them: --help (-h)
// prints the usage on stdout, --version the name and version, both with exit code 0; another
// word that starts with "-" is an unknown option: one line and a hint on stderr, exit code 2.
// None of these needs a display. Returns the exit code when the arguments were answered here,
// none when the program goes on (a playlist, --import, the skin engine's "/" switches).
// `dataDir` is where the user's files live, for the help's last lines.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments,
                                     const std::string& dataDir);

// The usage text --help prints.
std::string UsageText(const std::string& dataDir);

}  // namespace app
