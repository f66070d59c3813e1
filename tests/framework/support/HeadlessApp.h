#pragma once

// A headless window system, a hand-driven clock and the application object, for tests of
// controls and forms. Error boxes are collected instead of shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Forms.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"

namespace testsupport {

// The RGB of a colour as a pixel shows it (system colours resolved), without the alpha byte.
inline platform::Pixel Rgb(platform::ColorRef c) {
    return platform::ColorToPixel(platform::ResolveColor(c)) & 0xFFFFFFu;
}
inline platform::Pixel SysRgb(int index) { return Rgb(platform::SystemColor(index)); }

class HeadlessApp : public ::testing::Test {
protected:
    platform::HeadlessBackend* backend = nullptr;
    platform::ManualClock* clock = nullptr;
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<framework::TApplication> app;
    std::vector<std::string> errorBoxes;

    void SetUp() override {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Size{1024, 768});
        auto c = std::make_unique<platform::ManualClock>();
        backend = b.get();
        clock = c.get();
        ws = std::make_unique<platform::WindowSystem>(std::move(b), std::move(c));
        app = std::make_unique<framework::TApplication>();
        app->SetTitle("Telvaro");
        app->ErrorBox = [this](const std::string& text, const std::string&) {
            errorBoxes.push_back(text);
        };
    }

    void TearDown() override {
        app.reset();
        ws.reset();
    }

    // Handles everything pending (input, posted messages, due timers, painting).
    void Pump() { ws->ProcessPending(); }
    // Advances the clock in steps, pumping after each.
    void Advance(unsigned ms, unsigned step = 10) {
        for (unsigned done = 0; done < ms; done += step) {
            clock->Advance(step);
            Pump();
        }
    }
    platform::Pixel ScreenPixel(int x, int y) { return backend->Screenshot().GetPixel(x, y); }
    // Screen point of a client point of a control.
    platform::Point ScreenOf(const framework::TControl& c, int x, int y) {
        return c.ClientToScreen(platform::Point{x, y});
    }
    void ClickAt(platform::Point screen, int button = platform::ButtonLeft) {
        backend->Click(screen, button);
        Pump();
    }
};

}  // namespace testsupport
