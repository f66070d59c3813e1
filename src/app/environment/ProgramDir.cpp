/*
 * Finds the program's folders, each returned with a trailing "/". The executable's folder comes
 * from /proc/self/exe, the shipped-data folder is found from it, and the message-catalog folder
 * from that. A data folder is recognised by its Skins subfolder.
 */
#include "app/environment/ProgramDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "os/ErrorText.h"
#include "os/Translation.h"

namespace app {

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    // readlink does not terminate the text, and a result that fills the whole 4096-byte buffer may
    // have been cut short, so that result fails like n < 0 does.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0 || std::size_t(n) >= buffer.size())
        throw std::runtime_error(
            os::Fill(os::Tr("Cannot find the program file: %1"), {os::ErrorText(errno)}));
    std::string path(buffer.data(), std::size_t(n));
    // Keeps everything up to and including the last "/": /usr/lib/telvaro/telvaro gives
    // /usr/lib/telvaro/.
    return path.substr(0, path.rfind('/') + 1);
}

std::string ShippedDataDirectory(const std::string& programDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(fs::path(programDir) / "Skins", error)) return programDir;
    // From <prefix>/lib/telvaro/, two levels up is <prefix>/; weakly_canonical below removes the
    // ".." parts from the returned path.
    const fs::path shared = fs::path(programDir) / ".." / ".." / "share" / "telvaro";
    if (fs::is_directory(shared / "Skins", error)) {
        const fs::path normal = fs::weakly_canonical(shared, error);
        if (!error) return normal.string() + "/";
    }
    return programDir;
}

std::string MessageCatalogDirectory(const std::string& shippedDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(fs::path(shippedDir) / "locale", error)) return shippedDir + "locale/";
    const fs::path shared = fs::weakly_canonical(fs::path(shippedDir) / ".." / "locale", error);
    // When the path cannot be normalised, shippedDir's own locale folder is named even though it
    // was not found there.
    return error ? shippedDir + "locale/" : shared.string() + "/";
}

}  // namespace app
