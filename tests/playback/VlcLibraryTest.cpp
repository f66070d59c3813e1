/*
 * Tests the loader that opens libvlc from one directory and fills a table of function slots with
 * its exports. LoadLibvlc looks the names up in table order and stops at the first one that is
 * missing. It then leaves LibvlcModule, LibvlcDirectory and LibvlcLoadError for the tests to read,
 * and ForgetLibvlc clears all of that between tests. The fixture libraries sit in the directories
 * full, no-last and two-missing, and the tests check the filled slots, the error texts and the
 * current directory during a load. Last come compile-time checks that the event and enum
 * declarations match libvlc's header.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <vlc/vlc.h>

#include "playback/LibvlcTypes.h"
#include "playback/VlcLibrary.h"
#include "playback/fixtures/LibvlcExportList.h"

// The stand-in libraries are built by tests/playback/CMakeLists.txt into
// TELVARO_VLC_FIXTURE_DIR/{full,no-last,two-missing}/libvlc.so.5.
#ifndef TELVARO_VLC_FIXTURE_DIR
#define TELVARO_VLC_FIXTURE_DIR TELVARO_BINARY_DIR "/tests/playback/fixtures"
#endif
#ifndef TELVARO_SYSTEM_LIBVLC
// A build definition can override this path; only the tests that need an installed libvlc use it.
#define TELVARO_SYSTEM_LIBVLC "/usr/lib/x86_64-linux-gnu/libvlc.so.5"
#endif

namespace playback {
namespace {

namespace fs = std::filesystem;

const fs::path FixtureDirectory = TELVARO_VLC_FIXTURE_DIR;

std::vector<std::string> ExportList() {
// LIBVLC_EXPORT_LIST applies the macro to each export name, so stringizing each one gives the
// names as a list in table order. The macro is undefined straight after so it stays local to this
// function.
#define TELVARO_NAME_OF(name) #name,
    return {LIBVLC_EXPORT_LIST(TELVARO_NAME_OF)};
#undef TELVARO_NAME_OF
}

// Linear search over the names. A name that is not in the table throws invalid_argument instead of
// returning an index, so a renamed export fails the test loudly.
std::size_t IndexOf(const std::string& name) {
    const std::vector<std::string> names = ExportList();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    throw std::invalid_argument("not in the table: " + name);
}

// LibvlcDirectory reports the directory with a trailing slash, and this builds the form the tests
// expect.
std::string WithSlash(const fs::path& directory) { return directory.string() + "/"; }

// A fresh directory, removed with everything in it at the end of the test.
class TempDirectory {
public:
    // mkdtemp fills in the XXXXXX of pattern in place. canonical resolves any links in the
    // temporary path, so comparisons with fs::current_path(), which gives a resolved path, match.
    TempDirectory() {
        std::string pattern = (fs::temp_directory_path() / "telvaro-vlclib-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        path_ = fs::canonical(pattern);
    }
    // The error_code overload keeps the destructor from throwing when removal fails.
    ~TempDirectory() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Runs the test from a directory of its own, so a load that forgot to restore the current
// directory is seen, and puts the original one back afterwards.
class WorkingDirectory {
public:
    // previous_ is set in the initializer list, before the body changes directory, so it holds the
    // directory the test started in.
    explicit WorkingDirectory(const fs::path& directory) : previous_(fs::current_path()) {
        fs::current_path(directory);
    }
    ~WorkingDirectory() {
        std::error_code error;
        fs::current_path(previous_, error);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path previous_;
};

class VlcLibraryTest : public ::testing::Test {
protected:
    // libvlc is loaded afresh inside each test, and again after it.
    void SetUp() override { ForgetLibvlc(); }
    void TearDown() override { ForgetLibvlc(); }

    // The path is made absolute first, so the loaded directory does not depend on the current
    // directory, which several tests change.
    void LoadFrom(const fs::path& directory) { LoadLibvlc(fs::absolute(directory).string()); }

    // Because a load stops at the first missing name, this count equals that name's index.
    static std::size_t FilledSlots() {
        std::size_t filled = 0;
        for (std::size_t i = 0; i < LibvlcFunctionCount; ++i)
            if (LibvlcFunctionAddress(i) != nullptr) ++filled;
        return filled;
    }

    // A snapshot of every slot, taken to show that a later load changed none of them.
    static std::vector<void*> Slots() {
        std::vector<void*> slots;
        for (std::size_t i = 0; i < LibvlcFunctionCount; ++i)
            slots.push_back(LibvlcFunctionAddress(i));
        return slots;
    }
};

// The count is checked both at compile time and at run time. Asking for the slot one past the end
// throws out_of_range instead of reading beyond the table.
TEST_F(VlcLibraryTest, TableHoldsTheExportNamesInLookupOrder) {
    static_assert(LIBVLC_EXPORT_COUNT == LibvlcFunctionCount);
    const std::vector<std::string> expected = ExportList();
    ASSERT_EQ(expected.size(), LibvlcFunctionCount);
    const auto names = LibvlcFunctionNames();
    for (std::size_t i = 0; i < LibvlcFunctionCount; ++i)
        EXPECT_EQ(names[i], expected[i]) << "slot " << i;
    EXPECT_THROW(LibvlcFunctionAddress(LibvlcFunctionCount), std::out_of_range);
}

TEST_F(VlcLibraryTest, CompleteLibraryFillsEverySlotWithItsOwnExport) {
    const fs::path directory = FixtureDirectory / "full";
    LoadFrom(directory);

    EXPECT_EQ(LibvlcLoadError(), "");
    ASSERT_NE(LibvlcModule(), nullptr);
    EXPECT_EQ(LibvlcDirectory(), WithSlash(directory));
    const auto names = LibvlcFunctionNames();
    for (std::size_t i = 0; i < LibvlcFunctionCount; ++i) {
        ASSERT_NE(LibvlcFunctionAddress(i), nullptr) << names[i];
        // Each slot must hold the address the loaded module itself gives for that slot's name, not
        // merely some non-null value.
        EXPECT_EQ(LibvlcFunctionAddress(i), ::dlsym(LibvlcModule(), names[i])) << names[i];
    }
    // Every stand-in returns its own name: the typed slots call the right export.
    EXPECT_STREQ(Libvlc().libvlc_get_version(), "libvlc_get_version");
    EXPECT_STREQ(Libvlc().libvlc_errmsg(), "libvlc_errmsg");
}

// The second call names a different directory. If the loader looked there, the module, directory
// or slots would change.
TEST_F(VlcLibraryTest, SecondLoadAfterSuccessChangesNothing) {
    const fs::path directory = FixtureDirectory / "full";
    LoadFrom(directory);
    ASSERT_EQ(LibvlcLoadError(), "");
    void* module = LibvlcModule();
    const std::vector<void*> slots = Slots();

    // Pointing at a directory without a library shows whether the second call looked at all.
    TempDirectory empty;
    LoadFrom(empty.Path());

    EXPECT_EQ(LibvlcModule(), module);
    EXPECT_EQ(LibvlcLoadError(), "");
    EXPECT_EQ(LibvlcDirectory(), WithSlash(directory));
    EXPECT_EQ(Slots(), slots);
}

// Trace: no-last lacks only the last name, at index LibvlcFunctionCount - 1, so every slot before
// it is filled. two-missing first lacks libvlc_media_get_stats, so the slots before its index are
// filled and libvlc_audio_get_volume is never looked up.
TEST_F(VlcLibraryTest, MissingNameStopsTheLookupAndIsReported) {
    struct Case {
        const char* Fixture;
        const char* FirstMissing;
    };
    // "two-missing" also lacks libvlc_audio_get_volume, later in the table.
    const Case cases[] = {
        {"no-last", "libvlc_vlm_get_event_manager"},
        {"two-missing", "libvlc_media_get_stats"},
    };
    // These two asserts guard the order the case table relies on.
    ASSERT_LT(IndexOf("libvlc_media_get_stats"), IndexOf("libvlc_audio_get_volume"));
    ASSERT_EQ(IndexOf("libvlc_vlm_get_event_manager"), LibvlcFunctionCount - 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        // A load that missed a name keeps its module, and a later load would change nothing, so
        // each case has to forget the previous one first.
        ForgetLibvlc();
        LoadFrom(FixtureDirectory / c.Fixture);

        const std::string expected = std::string("Procedure \"") + c.FirstMissing + "\" not found!";
        EXPECT_EQ(LibvlcLoadError(), expected);
        ASSERT_NE(LibvlcModule(), nullptr);
        const std::size_t missing = IndexOf(c.FirstMissing);
        for (std::size_t i = 0; i < LibvlcFunctionCount; ++i) {
            EXPECT_EQ(LibvlcFunctionAddress(i) != nullptr, i < missing) << "slot " << i;
        }
        EXPECT_EQ(FilledSlots(), missing);

        // The library stays loaded, so a later call neither loads the complete one nor looks
        // anything up again, and the text stays.
        void* module = LibvlcModule();
        LoadFrom(FixtureDirectory / "full");
        EXPECT_EQ(LibvlcModule(), module);
        EXPECT_EQ(LibvlcLoadError(), expected);
        EXPECT_EQ(FilledSlots(), missing);
    }
}

// ResolveLibvlcFunction returns whether the name was found. It writes null into the slot on a miss
// and replaces the error text. A hit leaves the error text as it was. Pointing the slot at itself
// first shows that a miss really wrote null into it.
TEST_F(VlcLibraryTest, ResolveFunctionFillsOneSlotAndReportsAMiss) {
    // With nothing loaded, not even names the process has are found.
    void* slot = &slot;
    // Lookups go only to the loaded module, and with none loaded even a name the process has
    // fails.
    EXPECT_FALSE(ResolveLibvlcFunction(LibvlcSlot(slot), "dlopen"));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LibvlcLoadError(), "Procedure \"dlopen\" not found!");

    LoadFrom(FixtureDirectory / "two-missing");
    ASSERT_EQ(LibvlcLoadError(), "Procedure \"libvlc_media_get_stats\" not found!");

    LibvlcTextFunction version = nullptr;
    EXPECT_TRUE(ResolveLibvlcFunction(LibvlcSlot(version), "libvlc_get_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "libvlc_get_version");
    EXPECT_EQ(LibvlcLoadError(), "Procedure \"libvlc_media_get_stats\" not found!");

    slot = &slot;
    EXPECT_FALSE(ResolveLibvlcFunction(LibvlcSlot(slot), "libvlc_audio_get_volume"));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LibvlcLoadError(), "Procedure \"libvlc_audio_get_volume\" not found!");
}

// The copy is a file the process has not loaded, so its constructor runs during this load and
// records the current directory at that moment. That directory must be the program directory, and
// afterwards the current directory must be back at start.
TEST_F(VlcLibraryTest, ProgramDirectoryIsCurrentDuringTheLoadOnly) {
    TempDirectory start;
    TempDirectory program;
    // A copy, not a link: a file the process has not loaded yet, so its constructor runs now.
    fs::copy_file(FixtureDirectory / "full" / LibvlcFileName, program.Path() / LibvlcFileName);
    WorkingDirectory working(start.Path());

    LoadFrom(program.Path());

    ASSERT_EQ(LibvlcLoadError(), "");
    EXPECT_EQ(fs::current_path(), start.Path());
    auto loadDirectory = reinterpret_cast<const char* (*)()>(
        ::dlsym(LibvlcModule(), "telvaro_fixture_load_directory"));
    ASSERT_NE(loadDirectory, nullptr);
    EXPECT_EQ(fs::path(loadDirectory()), program.Path());
}

// Here the program directory holds no library; the current directory must be restored on this
// failing path as well.
TEST_F(VlcLibraryTest, CurrentDirectoryIsRestoredAfterAFailedLoad) {
    TempDirectory start;
    TempDirectory program;
    WorkingDirectory working(start.Path());

    LoadFrom(program.Path());

    EXPECT_NE(LibvlcLoadError(), "");
    EXPECT_EQ(fs::current_path(), start.Path());
}

// An installed libvlc exists, yet the loader does not fall back to the system search path. The
// error text ends in error code 2.
TEST_F(VlcLibraryTest, InstalledLibvlcIsNotUsedWhenTheProgramDirectoryHasNone) {
    ASSERT_TRUE(fs::exists(TELVARO_SYSTEM_LIBVLC)) << "this test needs a system-wide libvlc";
    TempDirectory program;

    LoadFrom(program.Path());

    EXPECT_EQ(LibvlcLoadError(), "Library not found libvlc.so.5, GetLastError() = 2");
    EXPECT_EQ(LibvlcModule(), nullptr);
    EXPECT_EQ(LibvlcDirectory(), WithSlash(program.Path()));
    EXPECT_EQ(FilledSlots(), 0u);

    // A failed load is tried again by the next call.
    fs::create_symlink(FixtureDirectory / "full" / LibvlcFileName, program.Path() / LibvlcFileName);
    // A failed load leaves nothing loaded, so the next call loads again and now fills every slot.
    LoadFrom(program.Path());
    EXPECT_EQ(LibvlcLoadError(), "");
    EXPECT_NE(LibvlcModule(), nullptr);
    EXPECT_EQ(FilledSlots(), LibvlcFunctionCount);
}

TEST_F(VlcLibraryTest, FileThatIsNoLibraryFailsWithAnErrorCode) {
    TempDirectory program;
    std::ofstream(program.Path() / LibvlcFileName) << "not a shared object\n";

    LoadFrom(program.Path());

    const std::string prefix = "Library not found libvlc.so.5, GetLastError() = ";
    const std::string& text = LibvlcLoadError();
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    const std::string code = text.substr(prefix.size());
    // The code must be non-empty, consist of digits only and not start with '0'. That excludes
    // zero and leaves the exact value open.
    EXPECT_TRUE(!code.empty() && code.front() != '0' &&
                code.find_first_not_of("0123456789") == std::string::npos)
        << text;
    EXPECT_EQ(LibvlcModule(), nullptr);
    EXPECT_EQ(FilledSlots(), 0u);
}

// An empty directory argument makes the loader use the directory of the running executable, read
// here from /proc/self/exe.
TEST_F(VlcLibraryTest, WithoutATestDirectoryTheRunningProgramsDirectoryIsUsed) {
    const std::string expected = WithSlash(fs::read_symlink("/proc/self/exe").parent_path());

    LoadLibvlc("");

    EXPECT_EQ(LibvlcDirectory(), expected);
    // The error text is checked only when no library happens to lie next to the test program.
    if (!fs::exists(expected + LibvlcFileName)) {
        EXPECT_EQ(LibvlcLoadError(), "Library not found libvlc.so.5, GetLastError() = 2");
    }
}

// Loading through a link to the installed libvlc must fill every slot, so the table asks for
// nothing libvlc lacks.
TEST_F(VlcLibraryTest, InstalledLibvlcExportsTheWholeTable) {
    TempDirectory program;
    fs::create_symlink(TELVARO_SYSTEM_LIBVLC, program.Path() / LibvlcFileName);

    LoadFrom(program.Path());

    EXPECT_EQ(LibvlcLoadError(), "");
    EXPECT_EQ(FilledSlots(), LibvlcFunctionCount);
}

// Our own declarations must match libvlc 3's: the panel reads events libvlc builds and passes
// numbers libvlc interprets.
TEST(LibvlcTypesTest, EventLayoutAndNumbersMatchLibvlc) {
    // Size, alignment and field offsets must match libvlc_event_t, because events that libvlc
    // builds are read through LibvlcEvent.
    static_assert(sizeof(LibvlcEvent) == sizeof(libvlc_event_t));
    static_assert(alignof(LibvlcEvent) == alignof(libvlc_event_t));
    static_assert(offsetof(LibvlcEvent, Type) == offsetof(libvlc_event_t, type));
    static_assert(offsetof(LibvlcEvent, Object) == offsetof(libvlc_event_t, p_obj));
    static_assert(offsetof(LibvlcEvent, U) == offsetof(libvlc_event_t, u));
    static_assert(sizeof(LibvlcEvent::U) == sizeof(libvlc_event_t::u));
    static_assert(offsetof(LibvlcEvent, U.LengthChanged.NewLength) ==
                  offsetof(libvlc_event_t, u.media_player_length_changed.new_length));

    static_assert(static_cast<int>(LibvlcEventType::MediaPlayerMediaChanged) ==
                  libvlc_MediaPlayerMediaChanged);
    static_assert(static_cast<int>(LibvlcEventType::MediaPlayerEncounteredError) ==
                  libvlc_MediaPlayerEncounteredError);
    static_assert(static_cast<int>(LibvlcEventType::MediaPlayerSnapshotTaken) ==
                  libvlc_MediaPlayerSnapshotTaken);
    static_assert(static_cast<int>(LibvlcEventType::MediaPlayerLengthChanged) ==
                  libvlc_MediaPlayerLengthChanged);
    static_assert(static_cast<int>(LibvlcState::Playing) == libvlc_Playing);
    static_assert(static_cast<int>(LibvlcState::Error) == libvlc_Error);

    // The values a callback reads sit where libvlc writes them.
    libvlc_event_t event{};
    // The time is written the way libvlc writes it and read back through our declaration.
    // 123456789012 needs more than 32 bits, so a narrower field would show up here.
    event.type = libvlc_MediaPlayerTimeChanged;
    event.u.media_player_time_changed.new_time = 123456789012LL;
    LibvlcEvent ours{};
    static_assert(std::is_trivially_copyable_v<LibvlcEvent>);
    std::memcpy(&ours, &event, sizeof ours);
    EXPECT_EQ(ours.Type, LibvlcEventType::MediaPlayerTimeChanged);
    EXPECT_EQ(ours.U.TimeChanged.NewTime, 123456789012LL);

    // This overwrites the same union. 0.25 is exact in float, so an exact comparison holds.
    event.u.media_player_position_changed.new_position = 0.25f;
    std::memcpy(&ours, &event, sizeof ours);
    EXPECT_EQ(ours.U.PositionChanged.NewPosition, 0.25f);
}

}  // namespace
}  // namespace playback
