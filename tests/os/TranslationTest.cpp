// The program's languages: which one the environment asks for, the texts of the catalogs the
// build compiled (po/*.po) in Czech and in English, and the values put into translated texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "os/Translation.h"

namespace {

using os::MessageLanguage;

TEST(TranslationTest, TheEnvironmentsLanguageIsReadAsTheCLibraryReadsIt) {
    struct Case {
        std::map<std::string, std::string> env;
        MessageLanguage expected;
    };
    const Case cases[] = {
        {{}, MessageLanguage::English},
        {{{"LANG", "cs_CZ.UTF-8"}}, MessageLanguage::Czech},
        {{{"LANG", "en_US.UTF-8"}}, MessageLanguage::English},
        {{{"LANG", "C"}}, MessageLanguage::English},
        {{{"LANG", "cs_CZ.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, MessageLanguage::English},
        {{{"LC_MESSAGES", "cs_CZ"}, {"LC_ALL", "en_GB.UTF-8"}}, MessageLanguage::English},
        {{{"LC_ALL", "cs_CZ.ISO-8859-2"}, {"LANG", "en_US.UTF-8"}}, MessageLanguage::Czech},
        {{{"LANGUAGE", "cs:en"}, {"LANG", "en_US.UTF-8"}}, MessageLanguage::Czech},
        {{{"LANGUAGE", "de:cs"}, {"LANG", "cs_CZ.UTF-8"}}, MessageLanguage::English},
        // An empty LANGUAGE (or one that begins with a colon) says nothing.
        {{{"LANGUAGE", ""}, {"LANG", "cs_CZ.UTF-8"}}, MessageLanguage::Czech},
        {{{"LANGUAGE", ":en"}, {"LANG", "cs_CZ.UTF-8"}}, MessageLanguage::Czech},
        {{{"LANG", "csb_PL.UTF-8"}}, MessageLanguage::Czech},  // read by its first letters
    };
    for (const Case& c : cases) {
        const auto getenv = [&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        std::string described;
        for (const auto& [name, value] : c.env) described += name + "=" + value + " ";
        EXPECT_EQ(os::LanguageOfEnvironment(getenv), c.expected) << described;
    }
}

// The catalogs the build compiled into the program directory; the process's language is set
// as the program sets it at its start, whatever the machine has installed.
class CatalogTest : public ::testing::Test {
protected:
    static void Use(MessageLanguage language) {
        os::UseMessageLanguage(language, TELVARO_PROGRAM_DIR "/locale");
    }
    void TearDown() override { Use(MessageLanguage::Czech); }
};

TEST_F(CatalogTest, CzechShowsTheWindowsTextsAsWrittenAndTranslatesTheNewerOnes) {
    Use(MessageLanguage::Czech);
    EXPECT_STREQ(os::Tr("Možnosti"), "Možnosti");
    EXPECT_STREQ(os::Tr("Čekejte prosím ..."), "Čekejte prosím ...");
    EXPECT_STREQ(os::Tr("Telvaro cannot start."), "Telvaro nelze spustit.");
    EXPECT_STREQ(os::Tr("the transfer failed"), "přenos se nezdařil");
    // Czech counts in three forms: one, two to four, five and more (and none).
    const char* one = "Imported %1 station from \"%2\" into \"%3\".";
    const char* many = "Imported %1 stations from \"%2\" into \"%3\".";
    EXPECT_STREQ(os::TrPlural(one, many, 1), "Z „%2“ byla importována %1 stanice do „%3“.");
    EXPECT_STREQ(os::TrPlural(one, many, 3), "Z „%2“ byly importovány %1 stanice do „%3“.");
    EXPECT_STREQ(os::TrPlural(one, many, 5), "Z „%2“ bylo importováno %1 stanic do „%3“.");
    EXPECT_STREQ(os::TrPlural(one, many, 0), "Z „%2“ bylo importováno %1 stanic do „%3“.");
}

TEST_F(CatalogTest, EnglishTranslatesTheWindowsTextsAndShowsTheNewerOnesAsWritten) {
    Use(MessageLanguage::English);
    EXPECT_STREQ(os::Tr("Možnosti"), "Options");
    EXPECT_STREQ(os::Tr("Čekejte prosím ..."), "Please wait ...");
    EXPECT_STREQ(os::Tr("Telvaro cannot start."), "Telvaro cannot start.");
    EXPECT_STREQ(os::TrPlural("%1 line", "%1 lines", 1), "%1 line");
    EXPECT_STREQ(os::TrPlural("%1 line", "%1 lines", 2), "%1 lines");
    // A text no catalog holds shows as written; the empty text is never a catalog's header.
    EXPECT_STREQ(os::Tr("Not a text of the program"), "Not a text of the program");
    EXPECT_STREQ(os::Tr(""), "");
}

// The browser the program opens speaks the user's languages, not the one the program chose. In a
// process of its own, started afresh: what the user had is what the first call found.
void StartAsTheProgramDoesAndCheckTheChildrensEnvironment() {
    ::setenv("LANGUAGE", "de:fr", 1);
    os::UseMessageLanguage(MessageLanguage::English, TELVARO_PROGRAM_DIR "/locale");
    os::UseMessageLanguage(MessageLanguage::Czech, TELVARO_PROGRAM_DIR "/locale");
    const std::vector<std::string> environment = os::EnvironmentForChildren();
    const auto languages =
        std::count_if(environment.begin(), environment.end(),
                      [](const std::string& v) { return v.rfind("LANGUAGE=", 0) == 0; });
    const bool path = std::any_of(environment.begin(), environment.end(),
                                  [](const std::string& v) { return v.rfind("PATH=", 0) == 0; });
    const bool ok = std::string(std::getenv("LANGUAGE")) == "cs" && languages == 1 &&
                    std::count(environment.begin(), environment.end(), "LANGUAGE=de:fr") == 1 &&
                    path;
    std::exit(ok ? 0 : 1);
}

TEST(TranslationDeathTest, ProgramsStartedFromHereGetTheUsersLanguageBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAsTheProgramDoesAndCheckTheChildrensEnvironment(), testing::ExitedWithCode(0),
                "");
}

TEST(TranslationTest, FillPutsTheValuesWhereEachLanguageWantsThem) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"Imported %1 stations from %2", "Imported 3 stations from a.m3u"},
        {"Z %2 bylo importováno %1 stanic", "Z a.m3u bylo importováno 3 stanic"},
        {"%1%1", "33"},
        {"100%% of %1", "100% of 3"},
        {"%3 is not given", "%3 is not given"},
        {"a lone % and %", "a lone % and %"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(os::Fill(c.text, {"3", "a.m3u"}), c.expected) << c.text;
}

}  // namespace
