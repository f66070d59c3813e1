#pragma once

// The real program stack for GUI tests: a private Xvfb, the X11 backend, the window system on
// the steady clock and the application object. Input comes from xdotool, as a user's would.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"
#include "framework/Forms.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Backend.h"

namespace guitest {

class GuiApp : public XvfbTest {
protected:
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<framework::TApplication> app;
    std::vector<std::string> errorBoxes;
    std::vector<std::thread> tools;

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        ws = std::make_unique<platform::WindowSystem>(platform::CreateX11Backend());
        app = std::make_unique<framework::TApplication>();
        app->SetTitle("Telvaro");
    }

    void TearDown() override {
        for (std::thread& t : tools) t.join();
        app.reset();
        ws.reset();
    }

    // Pumps the real message loop until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ws->PumpOnce(20);
        }
        return true;
    }
    void PumpFor(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) ws->PumpOnce(10);
    }

    // Runs xdotool now (bounded to ten seconds); returns its exit status.
    static int Xdotool(const std::string& args) {
        return std::system(("timeout 10 xdotool " + args).c_str());
    }
    // Runs xdotool after a delay on a helper thread, for input that must arrive while a modal
    // loop runs on the test's thread.
    void XdotoolLater(const std::string& args, int delayMs) {
        tools.emplace_back([args, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            Xdotool(args);
        });
    }
    static std::string At(platform::Point screen) {
        return "mousemove " + std::to_string(screen.X) + " " + std::to_string(screen.Y);
    }
};

}  // namespace guitest
