/*
 * Answers the command-line options that need no display before the program goes on. A first pass
 * looks only for help and version, which win wherever they stand. Then a leading --import hands
 * every argument to the import. Then any other word of two or more characters that starts with "-"
 * is reported as unknown. UsageText puts the data directory into the translated help text.
 */
#include "app/environment/CommandLine.h"

#include <cstdio>

#include "os/Translation.h"

namespace app {

std::string UsageText(const std::string& dataDir) {
    return os::Fill(
        os::Tr("Usage: telvaro [PLAYLIST.m3u]\n"
               "       telvaro --import PLAYLIST.m3u\n"
               "Plays live TV streams in a small window that stays on top of the others.\n"
               "\n"
               "  PLAYLIST.m3u     make the playlist's stations the station list (.m3u, .m3u8),\n"
               "                   then open the window\n"
               "  --import FILE    make the playlist's stations the station list and end, without\n"
               "                   a window or a display\n"
               "  -h, --help       show this help and end\n"
               "      --version    show the version and end\n"
               "\n"
               "Keys in the window:\n"
               "  Space            play / stop\n"
               "  Left, Right      previous / next station (also Page Up, Page Down)\n"
               "  Up, Down         volume a step up / down\n"
               "  1 .. 9, 0        presets 1 .. 10 (a right click on a preset stores the station)\n"
               "  M                mute on / off\n"
               "  F                full screen on / off (Escape leaves it)\n"
               "\n"
               "The station list (tvstations.txt), its backups and the presets (mems.txt) are kept "
               "in\n"
               "  %1\n"),
        {dataDir});
}

std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments,
                                     const std::string& dataDir) {
    // Help and version are looked for in every argument before anything else, so "list.m3u --help"
    // still prints the help and "--bogus --version" prints the version rather than an error.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(UsageText(dataDir).c_str(), stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("Telvaro " TELVARO_VERSION);
            return 0;
        }
    }
    // --import takes the rest as its own arguments.
    if (!arguments.empty() && arguments.front() == "--import") return std::nullopt;
    // A lone "-" is shorter than two characters and passes, as do playlist names and "/" switches;
    // only the first unknown option is reported before returning.
    for (const std::string& argument : arguments) {
        if (argument.size() < 2 || argument.front() != '-') continue;
        const std::string text = os::Fill(os::Tr("telvaro: unrecognized option '%1'\n"
                                                 "Try 'telvaro --help' for more information.\n"),
                                          {argument});
        std::fputs(text.c_str(), stderr);
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
