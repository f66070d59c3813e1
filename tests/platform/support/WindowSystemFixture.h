/*
 * Sets up a window system on an 800×600 headless backend with a hand-driven clock, and gives tests
 * helpers to make top-level and child windows, procedures that log messages, and screen pixel
 * reads. SetUp moves the backend and clock into the window system but keeps raw pointers to both.
 * Those pointers stay usable only while ws lives.
 */
#pragma once

// A window system on the headless backend with a hand-driven clock, and the windows its tests
// make.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"

namespace platform::testsupport {

struct WindowSystemFixture : ::testing::Test {
    HeadlessBackend* backend = nullptr;
    ManualClock* clock = nullptr;
    std::unique_ptr<WindowSystem> ws;

    void SetUp() override {
        auto b = std::make_unique<HeadlessBackend>(Size{800, 600});
        auto c = std::make_unique<ManualClock>();
        backend = b.get();
        clock = c.get();
        // The raw pointers are taken before the move, so they still reach the objects that ws now
        // owns.
        ws = std::make_unique<WindowSystem>(std::move(b), std::move(c));
    }
    // The window system is destroyed here, and that leaves backend and clock dangling.
    void TearDown() override { ws.reset(); }

    // The default style has no WS_VISIBLE.
    WindowHandle TopLevel(Rect bounds,
                          std::uint32_t style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                          WndProcRef proc = nullptr) {
        CreateParams p;
        p.ClassName = "TestForm";
        p.Text = "Form";
        p.Style = style;
        p.Bounds = bounds;
        p.Proc = std::move(proc);
        return ws->CreateWindow(p);
    }
    WindowHandle Child(WindowHandle parent, Rect bounds, ColorRef background,
                       WndProcRef proc = nullptr) {
        CreateParams p;
        p.ClassName = "TestChild";
        p.Style = WS_CHILD | WS_VISIBLE;
        p.Bounds = bounds;
        p.Parent = parent;
        p.Background = background;
        p.Proc = std::move(proc);
        return ws->CreateWindow(p);
    }
    // A procedure that records the messages it sees under a tag, then passes them on.
    WndProcRef Recorder(std::vector<std::string>& log, std::string tag, UINT only = WM_NULL) {
        // The log is captured by reference, so the vector must outlive the procedure; WM_NULL
        // records every message as "tag:number".
        return MakeWndProc([&log, tag, only, this](WindowHandle h, UINT m, WPARAM wp, LPARAM lp) {
            if (only == WM_NULL || m == only) log.push_back(tag + ":" + std::to_string(m));
            return WindowSystem::Current().DefWindowProc(h, m, wp, lp);
        });
    }
    // Takes a full screenshot for each pixel it reads.
    Pixel ScreenPixel(int x, int y) { return backend->Screenshot().GetPixel(x, y); }
};

}  // namespace platform::testsupport
