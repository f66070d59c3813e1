// The real program's answers to --help, --version and an unknown option: printed and ended
// without a display, as a command-line program answers them, in English and under a Czech locale
// in Czech.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/support/TempDir.h"

namespace {

using servicetest::ReadFile;
using servicetest::TempDir;

class CommandLineTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir out;

    void SetUp() override {
        std::filesystem::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
    }
    // Runs the program with `arguments` and no display, in the locale `lang` (LANG, with
    // LANGUAGE and LC_* unset); its exit code.
    int Run(const std::string& arguments, const std::string& lang = "en_US.UTF-8") {
        const std::string command =
            "env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=" + lang + " timeout 20 '" +
            (dir / "telvaro") + "' " + arguments + " >'" + (out / "stdout") + "' 2>'" +
            (out / "stderr") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() { return ReadFile(out / "stdout"); }
    std::string Err() { return ReadFile(out / "stderr"); }
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStdoutAndEndWithoutADisplay) {
    for (const char* help : {"--help", "-h", "some.m3u --help"}) {
        SCOPED_TRACE(help);
        EXPECT_EQ(Run(help), 0);
        const std::string usage = Out();
        for (const char* part : {"Usage: telvaro [PLAYLIST.m3u]", "--import FILE", "--version",
                                 "Space", "mems.txt", dir.Path().c_str()})
            EXPECT_NE(usage.find(part), std::string::npos) << part << " missing from:\n" << usage;
        EXPECT_EQ(Err(), "");
    }
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(Out(), "Telvaro " TELVARO_VERSION "\n");
    EXPECT_EQ(Err(), "");
}

TEST_F(CommandLineTest, AnUnknownOptionIsOneLineAndAHintOnStderrWithCodeTwo) {
    for (const char* option : {"--bogus", "-x", "tv.m3u --fullscreen"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(Run(option), 2);
        EXPECT_EQ(Out(), "");
        const std::string err = Err();
        EXPECT_NE(err.find("telvaro: unrecognized option '-"), std::string::npos) << err;
        EXPECT_NE(err.find("Try 'telvaro --help' for more information."), std::string::npos);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    }
}

// The Czech locale need not be installed: the program speaks Czech all the same.
TEST_F(CommandLineTest, UnderACzechLocaleTheAnswersAreCzech) {
    EXPECT_EQ(Run("--help", "cs_CZ.UTF-8"), 0);
    const std::string usage = Out();
    for (const char* part :
         {"Použití: telvaro [SEZNAM.m3u]", "Klávesy v okně:", "mems.txt", dir.Path().c_str()})
        EXPECT_NE(usage.find(part), std::string::npos) << part << " missing from:\n" << usage;
    EXPECT_EQ(Run("--bogus", "cs_CZ.UTF-8"), 2);
    EXPECT_EQ(Err(),
              "telvaro: neznámý přepínač „--bogus“\nVíce informací zobrazí „telvaro --help“.\n");
}

}  // namespace
