/*
 * Starts the test program's copy under a private X server, with its settings store in a temporary
 * directory, and checks that the main window reopens where the user left it. CopyWindow reads the
 * copy's on-screen geometry through xdotool. Xdotool sends pointer actions. The test drags the
 * window by its caption, closes it with its close button, checks the position written to the
 * store, and then starts a second copy against the same store. Each copy gets its own marker,
 * probe namespace and store through its environment.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "services/IniFile.h"
#include "services/InstCtrl.h"
#include "services/ProgramFile.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/ProgramCopy.h"
#include "support/Xvfb.h"

namespace {

using servicetest::ChildProcess;

// A namespace-scope constant, so the registration runs during static initialization, before any
// test.
const bool copyRegistered = guitest::RegisterProgramCopy();

struct Geometry {
    int X = -1, Y = -1, Width = 0, Height = 0;
};

// Where the copy's window is on the screen, as X tells it; X = -1 while there is none.
Geometry CopyWindow() {
    std::string command = std::string("timeout 10 xdotool search --onlyvisible --name '") +
                          guitest::ProgramCopyTitle + "' getwindowgeometry --shell 2>/dev/null";
    Geometry g;
    // If the pipe cannot be opened, the geometry comes back with X = -1, the same as "no window
    // yet".
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return g;
    char line[128];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        // Each output line is tried against all four patterns. sscanf stops at the first literal
        // that does not match, so only the field named on that line is set.
        std::sscanf(line, "X=%d", &g.X);
        std::sscanf(line, "Y=%d", &g.Y);
        std::sscanf(line, "WIDTH=%d", &g.Width);
        std::sscanf(line, "HEIGHT=%d", &g.Height);
    }
    ::pclose(out);
    return g;
}

int Xdotool(const std::string& args) { return std::system(("timeout 10 xdotool " + args).c_str()); }

class PlacementGuiTest : public guitest::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // The pid in the namespace keeps the shared-memory names of concurrent test runs apart.
        ns = "/telvaro-guitest-" + std::to_string(::getpid()) + ".";
    }
    void TearDown() override {
        ::shm_unlink(
            (ns + services::TOneInstance::BlockNameFor(services::ProgramFileSize().value_or(0)))
                .c_str());
    }
    std::unique_ptr<ChildProcess> Start() {
        return std::make_unique<ChildProcess>(
            services::ProgramFilePath(), std::vector<std::string>{"--gtest_filter=ProgramCopy.Run"},
            std::vector<std::string>{"TELVARO_GUI_PROBE=" + dir / "marker",
                                     "TELVARO_PROBE_NAMESPACE=" + ns,
                                     "TELVARO_PROBE_STORE=" + store});
    }
    Geometry WaitForWindow() {
        Geometry g;
        // The lambda keeps the last geometry read. After 20 s with no window, X stays -1, which
        // the caller checks.
        servicetest::WaitFor([&] { return (g = CopyWindow()).X >= 0; }, 20000);
        return g;
    }

    std::string ns;
    servicetest::TempDir dir;
    std::string store = dir / "telvaro.INI";
};

TEST_F(PlacementGuiTest, TheWindowOpensWhereItWasClosed) {
    auto first = Start();
    Geometry g = WaitForWindow();
    ASSERT_GE(g.X, 0) << "the window never showed";
    EXPECT_EQ(g.X, 120);  // where its description puts it
    EXPECT_EQ(g.Y, 90);

    // Drag it by its caption 150 right and 100 down, then close it with its close button.
    int grabX = g.X + 60, grabY = g.Y + 12;
    Xdotool("mousemove " + std::to_string(grabX) + " " + std::to_string(grabY) + " mousedown 1");
    // Five steps of 30 by 20 add up to 150 by 100, so the window goes from 120,90 to 270,190.
    for (int step = 1; step <= 5; ++step)
        Xdotool("mousemove " + std::to_string(grabX + 30 * step) + " " +
                std::to_string(grabY + 20 * step));
    Xdotool("mouseup 1");
    ASSERT_TRUE(servicetest::WaitFor([&] { return CopyWindow().X == 270; }, 10000))
        << "the drag did not move the window";
    Geometry moved = CopyWindow();
    EXPECT_EQ(moved.Y, 190);
    // 14 px in from the right edge and 13 px down lands on the caption's close button.
    Xdotool("mousemove " + std::to_string(moved.X + moved.Width - 14) + " " +
            std::to_string(moved.Y + 13) + " click 1");
    ASSERT_TRUE(first->Wait(20000)) << "the close button did not end the program";
    EXPECT_EQ(first->ExitCode(), 0);

    services::IniFile ini(store);
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos", "").substr(0, 8), "270,190,");
    // The position is stored twice: once plain and once under the 1280x1024 screen size. Only the
    // leading "x,y," part is compared.
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos(1280x1024)", "").substr(0, 8), "270,190,");
    EXPECT_EQ(ini.ReadString("TFormTV", "Visible", ""), "0");

    // The second copy reads the same store file, so it must open at the dragged position with the
    // first window's width.
    auto second = Start();
    Geometry again = WaitForWindow();
    EXPECT_EQ(again.X, 270);
    EXPECT_EQ(again.Y, 190);
    EXPECT_EQ(again.Width, g.Width);
}

}  // namespace
