#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// fontconfig's own name for its configuration, declared here to keep its header out.
struct _FcConfig;  // NOLINT(bugprone-reserved-identifier)

namespace platform {

// Where a face lives on disk, as fontconfig found it.
struct FaceLocation {
    std::string File;
    int Index = 0;        // face index inside a collection file
    std::string Family;   // the family fontconfig actually gave us
    bool Bold = false;    // the file itself is bold (otherwise we embolden)
    bool Italic = false;  // the file itself is italic or oblique (otherwise we slant)
    bool operator==(const FaceLocation&) const = default;
};

// The installed families to try, best first, for a face name the forms use. The forms were
// designed with the classic Windows faces; Liberation matches their metrics, DejaVu is the
// face every Linux desktop has. Unknown names are tried as they are.
std::vector<std::string> PreferredFamilies(std::string_view faceName);

// Finds face files through fontconfig. One instance is enough for the process.
class FaceLocator {
public:
    FaceLocator();
    ~FaceLocator();
    FaceLocator(const FaceLocator&) = delete;
    FaceLocator& operator=(const FaceLocator&) = delete;

    // The file for `faceName` in the given style: the first preferred family that is
    // installed; else fontconfig's best match for the name; else DejaVu Sans. Throws
    // std::runtime_error only when fontconfig finds no face at all.
    FaceLocation Locate(std::string_view faceName, bool bold, bool italic) const;

private:
    struct ConfigDeleter {
        void operator()(_FcConfig* config) const;
    };
    std::unique_ptr<_FcConfig, ConfigDeleter> config_;
};

}  // namespace platform
