// Fuzz target for the INI store reader: any text reads, and every key of every section
// can be looked up again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    services::IniFile ini("/nonexistent/fuzz.ini", text);
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section))
            (void)ini.ReadString(section, key, "");
    }
    return 0;
}
