/*
 * Gathers four scale sources and lets platform::ChooseDeviceScale weigh them: the TELVARO_SCALE
 * variable, the [Window] Scale entry of the program's INI store, the display's desktop DPI and
 * GDK_SCALE. Only a chosen scale other than 1 wraps the display in a ScaledBackend.
 */
#include "app/environment/DisplayScale.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/ScaleChoice.h"
#include "platform/ScaledBackend.h"
#include "services/IniFile.h"
#include "services/ProgramFile.h"

namespace app {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string StoredWindowScale() {
    const std::string storeName = services::ProgramStoreName();
    // Without a store name, or when the store cannot be opened or read, no scale counts as
    // configured and the other sources decide.
    if (storeName.empty()) return {};
    try {
        const services::IniFile store(storeName);
        return store.ReadString("Window", "Scale", "");
    } catch (const std::exception&) {
        return {};
    }
}

std::unique_ptr<platform::Backend> WithDeviceScale(std::unique_ptr<platform::Backend> display) {
    platform::ScaleSources sources;
    sources.Requested = Environment("TELVARO_SCALE");
    sources.Configured = StoredWindowScale();
    // The display is asked for its DPI here, while it is still held, before it may be moved into
    // the wrapper below.
    sources.DesktopDpi = display->DesktopDpi();
    sources.GdkScale = Environment("GDK_SCALE");
    const double scale = platform::ChooseDeviceScale(sources);
    if (scale == 1.0) return display;
    return std::make_unique<platform::ScaledBackend>(std::move(display), scale);
}

}  // namespace app
