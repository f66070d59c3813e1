#include "os/FileAddress.h"

namespace os {

std::string FileAddress(const std::string& fileName) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : fileName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            // High nibble, then low: a space (0x20) becomes %20 and the byte 0xC3 becomes %C3.
            address += hex[c >> 4];
            address += hex[c & 0xF];
        }
    }
    return address;
}

}  // namespace os
