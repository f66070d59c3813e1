#pragma once

// The main window on the headless display, started from a program directory of its own (a
// copy of the built one), so each test can change the data files first.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../framework/support/HeadlessApp.h"
#include "app/form/Main.h"
#include "app/form/MainWindowClasses.h"
#include "framework/ClassRegistry.h"
#include "playback/VlcPlayerPanel.h"
#include "skin/SkinManager.h"

namespace apptest {

class FormTVFixture : public testsupport::HeadlessApp {
protected:
    std::filesystem::path dir;
    app::TFormTV* form = nullptr;
    // What the main window is made with: the real world but for the program directory, a copy
    // of the program's own in a temporary directory.
    app::ProgramServices services;

    void SetUp() override {
        HeadlessApp::SetUp();
        static bool registered = [] {
            app::RegisterMainWindowClasses(framework::ClassRegistry::Default());
            return true;
        }();
        (void)registered;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvaro-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::copy(TELVARO_PROGRAM_DIR, dir,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        services.ProgramDir = dir.string() + "/";
        // What the window keeps in the user's cache (the guide, where the fonts are) stays in
        // the test's own folder, never the user's.
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }

    void TearDown() override {
        app.reset();  // frees the form
        ws.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Makes and shows the main window, as the program does.
    // Stations kept warm beside the one that plays: none unless a test asks, so that what a
    // test counts of libvlc is the station it plays.
    int warmStations = 0;
    void StartProgram() {
        form = app->CreateForm<app::TFormTV>(services);
        form->Model.SetAheadCount(warmStations);
        form->Show();
        Pump();
    }

    void WriteData(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string ReadData(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

}  // namespace apptest
