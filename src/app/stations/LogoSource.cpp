#include "app/stations/LogoSource.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "app/stations/LogoCache.h"
#include "os/AtomicFile.h"
#include "skin/SkinFiles.h"

namespace app {

namespace {

// Longer than any real logo address; a longer one is not worth a request.
constexpr std::size_t MaxAddressBytes = 4096;

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsWebAddress(std::string_view address) {
    return StartsWith(address, "http://") || StartsWith(address, "https://");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a file:// address with its %XX escapes undone; nothing for a broken escape or
// an escaped NUL, which no file name holds.
std::optional<std::string> Unescaped(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // A "%" needs two characters after it, so a trailing "%4" gives nothing instead of reading
        // past the end.
        if (i + 2 >= path.size()) return std::nullopt;
        const int high = HexValue(path[i + 1]), low = HexValue(path[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // For example, "%20" gives 2*16+0 = 32, a blank.
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

LogoBytes Failure(std::string error) { return {false, {}, std::move(error)}; }

LogoBytes ReadLocal(const std::string& path, const LogoFetchLimits& limits) {
    try {
        return {true, skin::ReadSkinFile(path, limits.MaxBytes), {}};
    } catch (const std::exception& e) {
        return Failure(e.what());
    }
}

LogoBytes Download(const std::string& address, const std::string& scratchFolder,
                   const LogoFetchLimits& limits, const os::DownloadCancel* cancel) {
    std::error_code ignored;
    // The error_code overload keeps an existing or uncreatable folder from throwing here.
    std::filesystem::create_directories(scratchFolder, ignored);
    // Never committed: the body is read back from the temporary file, which then goes.
    os::AtomicFile scratch(scratchFolder + LogoCache::KeyOf(address) + ".download");
    const os::DownloadResult result =
        os::DownloadInto(address, scratch, limits.Timeouts, cancel, limits.MaxBytes);
    if (!result.Ok) return Failure(result.Error);
    // The downloaded body goes through the same MaxBytes bound as a local file.
    return ReadLocal(scratch.TemporaryPath(), limits);
}

}  // namespace

bool IsFetchableLogoAddress(std::string_view address) {
    if (address.empty() || address.size() > MaxAddressBytes) return false;
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return IsWebAddress(address) || !LocalLogoPath(address).empty();
}

std::string LocalLogoPath(std::string_view address) {
    // A plain path is taken as it stands; its escapes are not undone.
    if (StartsWith(address, "/")) return std::string(address);
    if (!StartsWith(address, "file://")) return {};
    std::string_view rest = address.substr(7);
    // "file:///path" or "file://localhost/path": a file of this machine only.
    if (StartsWith(rest, "localhost/")) rest.remove_prefix(9);
    if (!StartsWith(rest, "/")) return {};
    return Unescaped(rest).value_or(std::string());
}

LogoBytes FetchLogoBytes(const std::string& address, const std::string& scratchFolder,
                         const LogoFetchLimits& limits, const os::DownloadCancel* cancel) {
    try {
        if (IsWebAddress(address)) return Download(address, scratchFolder, limits, cancel);
        const std::string path = LocalLogoPath(address);
        if (path.empty()) return Failure("not an address a logo is fetched from");
        return ReadLocal(path, limits);
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    } catch (const std::exception& e) {
        return Failure(e.what());
    }
}

}  // namespace app
