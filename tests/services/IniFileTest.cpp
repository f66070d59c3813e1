/*
 * Tests IniFile, which reads and edits INI text in memory and stores it on disk. The in-memory
 * cases build an IniFile from a name and a text, then check the lookup rules, integer parsing, how
 * values are quoted when written, and that edits keep the rest of the text. The on-disk cases use
 * a fresh temporary directory each and check four things: a missing store reads as empty, bare
 * names resolve into the config directory, unreadable stores raise the open error, and a failed
 * write leaves the old file.
 */
#include "services/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "services/support/TempDir.h"

namespace {

using services::IniFile;
using servicetest::ReadFile;
using servicetest::WriteFile;

// One lookup row: the text to parse, the section and key to look up, and the value expected; a
// null Expected means ValueExists must be false and ReadString must return the default.
struct ReadCase {
    const char* Text;
    const char* Section;
    const char* Key;
    const char* Expected;  // nullptr: the key is not found
};

TEST(IniFileRead, FindsValuesByTheProfileRules) {
    // Rows run top to bottom through the same checks; for example "Key=\"\"x\"\"" loses only its
    // outer pair and reads as "x" with quotes, and "[A" without its closing bracket still opens
    // section A.
    const ReadCase cases[] = {
        {"[A]\nKey=Value\n", "A", "Key", "Value"},
        {"[A]\nKey=Value\n", "a", "KEY", "Value"},                // any case
        {"  [ A ]  \n  Key  =  Value  \n", "A", "Key", "Value"},  // blanks around
        {"[A]\r\nKey=Value\r\n", "A", "Key", "Value"},            // CR LF ends
        {"\xEF\xBB\xBF[A]\nKey=Value\n", "A", "Key", "Value"},    // byte order mark
        {"[A]\nKey=\"quoted\"\n", "A", "Key", "quoted"},          // one pair removed
        {"[A]\nKey='single'\n", "A", "Key", "single"},
        {"[A]\nKey=\"\"x\"\"\n", "A", "Key", "\"x\""},  // only one pair
        {"[A]\nKey=\"open\n", "A", "Key", "\"open"},    // not a pair
        {"[A]\nKey=\"mixed'\n", "A", "Key", "\"mixed'"},
        {"[A]\nKey=a=b\n", "A", "Key", "a=b"},  // first '=' splits
        {"[A]\nKey=\n", "A", "Key", ""},
        {"[A]\nKey=first\nkey=second\n", "A", "Key", "first"},  // first one wins
        {"[A]\nKey=1\n[B]\nKey=2\n", "B", "Key", "2"},
        {"Key=before any section\n[A]\n", "A", "Key", nullptr},
        {"[A]\n;Key=comment\n", "A", "Key", nullptr},
        {"[A]\nKey\n", "A", "Key", nullptr},  // no '='
        {"[A]\nKey=1\n", "B", "Key", nullptr},
        {"[A\nKey=unclosed header\n", "A", "Key", "unclosed header"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The two-argument constructor takes its content from the given text, so the name is never
        // opened here.
        IniFile ini("test.ini", c.Text);
        EXPECT_EQ(ini.ValueExists(c.Section, c.Key), c.Expected != nullptr);
        // A missing key must yield the caller's default, so the expected string falls back to
        // "<default>" when Expected is null.
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"),
                  c.Expected != nullptr ? c.Expected : "<default>");
    }
}

TEST(IniFileRead, IntegersOrTheDefault) {
    // The default -1 marks a refused value: "$1F" and "0x10" are hex (31 and 16), "2147483648"
    // overflows int and is refused, and the minimum is written as -2147483647 - 1 because
    // 2147483648 alone is not an int literal.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -1},
        {"12abc", -1},
        {"abc", -1},
        {"", -1},
        {"-", -1},
        {"1 2", -1},
        {"\"96\"", 96},  // quotes are gone before the number is read
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        IniFile ini("test.ini", std::string("[S]\nN=") + value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "N", -1), expected);
    }
    // Empty text has no section at all, so any key returns the given default.
    EXPECT_EQ(IniFile("test.ini", "").ReadInteger("S", "Missing", 9), 9);
}

TEST(IniFileWrite, QuotedValuesReadBackAsWritten) {
    // Pairs of value written and line stored: a value that starts and ends with the same quote
    // gains an extra pair of double quotes, since reading strips exactly one pair; "\"both\"" is
    // stored as "\"\"both\"\"" and reads back unchanged, while a lone quote is no pair and is
    // stored as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"\"both\"", "\"\"both\"\""},
        {"'single'", "\"'single'\""},
        {"\"left only", "\"left only"},
        {"'mixed\"", "'mixed\""},
        {"\"", "\""},  // one character is no pair
        {"10,20,30,40", "10,20,30,40"},
    };
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value);
        IniFile ini("test.ini", "");
        ini.WriteString("S", "K", value);
        EXPECT_EQ(ini.Text(), std::string("[S]\nK=") + stored + "\n");
        // A new IniFile parsed from the written text must return the original value, proving write
        // and read agree.
        EXPECT_EQ(IniFile("test.ini", ini.Text()).ReadString("S", "K", ""), value);
    }
}

TEST(IniFileWrite, KeepsTheFileAndTheOrderOfWrites) {
    IniFile ini("test.ini",
                "; settings\n"
                "[TFormTV]\n"
                "NormPos=1,2,3,4\n"
                "; keep me\n"
                "\n"
                "[Other]\n"
                "X=1\n");
    // Lookup ignores case, and the existing line is rewritten in place with its stored spelling
    // "NormPos", not the caller's.
    ini.WriteString("tformtv", "NORMPOS", "5,6,7,8");  // in place, spelling kept
    // A new key goes right after the section's last entry, so it lands before the "; keep me"
    // comment and the blank line.
    ini.WriteInteger("TFormTV", "Flags", 0);           // after the last entry
    ini.WriteInteger("TFormTV", "ShowCmd", 1);
    // An unknown section is appended at the end of the text, and its keys keep the order they were
    // written in.
    ini.WriteString("New", "B", "2");  // new section at the end
    ini.WriteString("New", "A", "1");
    EXPECT_EQ(ini.Text(),
              "; settings\n"
              "[TFormTV]\n"
              "NormPos=5,6,7,8\n"
              "Flags=0\n"
              "ShowCmd=1\n"
              "; keep me\n"
              "\n"
              "[Other]\n"
              "X=1\n"
              "[New]\n"
              "B=2\n"
              "A=1\n");
    // ReadSection and ReadSections list names in file order, not sorted.
    EXPECT_EQ(ini.ReadSection("TFormTV"),
              (std::vector<std::string>{"NormPos", "Flags", "ShowCmd"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"TFormTV", "Other", "New"}));

    // Deleting a key and erasing a section also match names regardless of case.
    ini.DeleteKey("TFORMTV", "flags");
    ini.EraseSection("other");
    EXPECT_EQ(ini.ReadSection("TFormTV"), (std::vector<std::string>{"NormPos", "ShowCmd"}));
    EXPECT_FALSE(ini.SectionExists("Other"));
}

// Writing any of these would produce a line that no longer parses as the same entry, so each
// throws and the text stays empty.
TEST(IniFileWrite, RefusesEntriesThatWouldBreakTheFile) {
    IniFile ini("test.ini", "");
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), framework::Exception);
    EXPECT_THROW(ini.WriteString("S", "", "v"), framework::Exception);
    EXPECT_THROW(ini.WriteString("S]", "k", "v"), framework::Exception);
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), framework::Exception);
    EXPECT_EQ(ini.Text(), "");
}

// Each test gets its own temporary directory, which keeps on-disk cases apart.
class IniFileOnDisk : public ::testing::Test {
protected:
    servicetest::TempDir dir;
};

TEST_F(IniFileOnDisk, MissingFileIsEmptyAndTheFirstUpdateCreatesIt) {
    // Neither the file nor its parent directories exist yet.
    std::string path = dir / "sub/dir/store.ini";
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadSections().empty());
    // UpdateFile writes only after a change, so an untouched missing store is never created.
    ini.UpdateFile();  // nothing changed: nothing written
    EXPECT_FALSE(std::filesystem::exists(path));
    ini.WriteInteger("S", "K", 1);
    // The first real write creates the missing "sub/dir" directories as well as the file.
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "[S]\nK=1\n");
    EXPECT_EQ(IniFile(path).ReadInteger("S", "K", 0), 1);
}

TEST_F(IniFileOnDisk, BareNamesLiveInTheConfigDirectory) {
    // The variable is saved so that it can be restored, or unset again, once the test ends; the
    // checks use EXPECT so the restore always runs.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    // A bare name resolves to $XDG_CONFIG_HOME/telvaro/<name>, while a name with a directory part
    // such as "./" is kept as given.
    EXPECT_EQ(IniFile::ResolvePath("telvaro.INI"), dir / "telvaro/telvaro.INI");
    EXPECT_EQ(IniFile::ResolvePath("./here.ini"), "./here.ini");
    IniFile ini("telvaro.INI");
    ini.WriteString("S", "K", "v");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(dir / "telvaro/telvaro.INI"), "[S]\nK=v\n");
    if (old != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Both a directory and a file one byte over MaxFileSize must fail at construction with
// EFOpenError, and the message names the path and the reason.
TEST_F(IniFileOnDisk, UnreadableStoresRaiseTheOpenError) {
    std::filesystem::create_directory(dir / "adir");
    try {
        IniFile ini(dir / "adir");
        FAIL() << "a directory was read as a store";
    } catch (const framework::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + (dir / "adir") + "\". Not a regular file");
    }
    WriteFile(dir / "big.ini", std::string(IniFile::MaxFileSize + 1, ';'));
    EXPECT_THROW(IniFile(dir / "big.ini"), framework::EFOpenError);
}

TEST_F(IniFileOnDisk, AFailedWriteLeavesTheOldFile) {
    std::string path = dir / "store.ini";
    WriteFile(path, "[S]\nK=old\n");
    IniFile ini(path);
    // A 4096-byte value makes the new text far larger than the 64-byte limit set below.
    ini.WriteString("S", "K", std::string(4096, 'n'));

    // The disk "fills up" after 64 bytes: the new text cannot be written.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // While this limit holds, any write past 64 bytes fails.
    small.rlim_cur = 64;
    // SIGXFSZ is ignored before the limit is set; otherwise exceeding it would kill the test
    // process instead of making the write fail with "File too large".
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        ini.UpdateFile();
    } catch (const services::EFCreateError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Cannot create file \"" + path + "\". File too large");
    // The old content survives and the directory holds only the store, so whatever UpdateFile
    // wrote before failing was removed.
    EXPECT_EQ(ReadFile(path), "[S]\nK=old\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1) << "the temporary file was left behind";

    // Still modified: a later update (with room on the disk) writes it.
    ini.UpdateFile();
    // The failed update left the store marked as modified, so this second UpdateFile writes the
    // 4096-byte value.
    EXPECT_EQ(IniFile(path).ReadString("S", "K", ""), std::string(4096, 'n'));
}

}  // namespace
