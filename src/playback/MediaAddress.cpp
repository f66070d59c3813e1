#include "playback/MediaAddress.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "os/FileAddress.h"

namespace playback {

bool IsExistingFile(const std::string& address) {
    std::error_code error;
    return std::filesystem::is_regular_file(address, error);
}

std::string LocationOf(const std::string& address) {
    if (address.find("://") != std::string::npos) return address;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(address, error);
    return os::FileAddress(error ? address : absolute.lexically_normal().string());
}

// These two are the only options a panel adds for a station from what it is told (libvlc
// trusts a media's options, and some of them write files); a warm player's media gets one
// more, a fixed one (WarmPool.cpp).
std::vector<std::string> HeaderOptions(const HttpHeaders& headers) {
    std::vector<std::string> options;
    auto add = [&options](const char* option, const std::string& value) {
        const bool sendable =
            !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            });
        if (sendable) options.push_back(option + value);
    };
    add(":http-user-agent=", headers.UserAgent);
    add(":http-referrer=", headers.Referrer);
    return options;
}

}  // namespace playback
