#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/FaceLocator.h"

namespace platform {

// Where the faces a program asked for were found, kept in a small file between starts: with
// it a start loads its faces straight from their files, without fontconfig, which reads its
// whole configuration the first time it is asked (several milliseconds). An entry counts only
// while its file is the one that was found (same size and modification time); the owner checks
// the entries against fontconfig now and then, so that a font installed since is taken up.
//
// The file is only a cache: one that is missing, unreadable or damaged is an empty cache (a
// line that does not read is left out), and one that cannot be written is simply not kept.
class FaceLocationCache {
public:
    struct Key {
        std::string Face;  // lower case
        bool Bold = false;
        bool Italic = false;
        auto operator<=>(const Key&) const = default;
    };

    // Reads `path`; an empty path keeps nothing on disk.
    explicit FaceLocationCache(std::string path);

    // The location kept for `key`, when its file is still the one that was found.
    std::optional<FaceLocation> Find(const Key& key) const;
    // Keeps `location` for `key`, with its file's size and time now. False when it was kept so
    // already (or its file cannot be read, or a name in it cannot be written down).
    bool Remember(const Key& key, const FaceLocation& location);
    std::vector<Key> Keys() const;
    // Writes the file anew (a temporary file, renamed over it). False when it cannot.
    bool Save() const;

private:
    struct Entry {
        FaceLocation Location;
        std::int64_t Size = 0;
        std::int64_t ModifiedNs = 0;
    };

    void Read();

    std::string path_;
    std::map<Key, Entry> entries_;
};

}  // namespace platform
