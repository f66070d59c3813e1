#pragma once

// Where the system's libvlc lives, as the dynamic loader finds it. Asked once, before any test
// loads it: afterwards the loader would name the link in an earlier test's Program directory.

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string>

#include "playback/VlcLibrary.h"

namespace playbacktest {

inline std::string SystemLibvlcPath() {
    static const std::string path = [] {
        void* handle = dlopen(playback::LibvlcFileName, RTLD_LAZY);
        if (handle == nullptr) return std::string();
        link_map* map = nullptr;
        std::string found;
        std::error_code error;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
            found = std::filesystem::canonical(map->l_name, error).string();
        dlclose(handle);
        return found;
    }();
    return path;
}

}  // namespace playbacktest
