#pragma once

// A copy of the program for the GUI tests of the single-instance guard and the placement
// store: the test binary started again with TELVARO_GUI_PROBE naming a marker file. It builds
// the main window from a description with the guard and the placement, as the program does,
// writes "running" to the marker once the guard let it through, and runs until the window is
// closed. Only the test files that call RegisterProgramCopy() can play it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "framework/FormReader.h"
#include "framework/Forms.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Backend.h"
#include "services/InstCtrl.h"
#include "services/ServiceClasses.h"

namespace guitest {

inline const char* ProgramCopyTitle = "Telvaro copy under test";

class TProbeFormTV : public framework::TForm {
public:
    using framework::TForm::TForm;
    std::string ClassName() const override { return "TFormTV"; }
};

class ProgramCopyRun : public ::testing::Test {
protected:
    void TestBody() override {
        const char* space = std::getenv("TELVARO_PROBE_NAMESPACE");
        services::TOneInstance::SetNamespace(space != nullptr ? space : "");
        auto ws = std::make_unique<platform::WindowSystem>(platform::CreateX11Backend());
        auto app = std::make_unique<framework::TApplication>();
        app->SetTitle("Telvaro");
        framework::ClassRegistry registry;
        services::RegisterServiceClasses(registry);
        auto* form = app->CreateForm<TProbeFormTV>();
        const char* store = std::getenv("TELVARO_PROBE_STORE");
        framework::ReadComponentText(*form,
                                     std::string("object FormTV: TFormTV\n"
                                                 "  Left = 120\n"
                                                 "  Top = 90\n"
                                                 "  BorderStyle = bsSingle\n"
                                                 "  Caption = '") +
                                         ProgramCopyTitle +
                                         "'\n"
                                         "  ClientWidth = 320\n"
                                         "  ClientHeight = 200\n"
                                         "  Position = poDesigned\n"
                                         "  object OneInstance1: TOneInstance\n"
                                         "    MaxNewInstances = 0\n"
                                         "  end\n"
                                         "  object FormPlacement1: TFormPlacement\n"
                                         "    IniFileName = '" +
                                         std::string(store != nullptr ? store : "") +
                                         "'\n"
                                         "    Options = [fpPosition]\n"
                                         "  end\n"
                                         "end\n",
                                     registry);
        std::ofstream(std::getenv("TELVARO_GUI_PROBE")) << "running";
        app->Run();
    }
};

inline bool RegisterProgramCopy() {
    if (std::getenv("TELVARO_GUI_PROBE") == nullptr) return false;
    ::testing::RegisterTest("ProgramCopy", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ProgramCopyRun; });
    return true;
}

}  // namespace guitest
