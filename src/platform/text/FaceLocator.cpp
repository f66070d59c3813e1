/*
 * Resolves a face name and style to a font file through fontconfig. PreferredFamilies maps a few
 * known names to replacement families from a fixed table. Locate tries each preferred family,
 * accepting only that exact family, then fontconfig's best match for the first one, then
 * kLastResort, and throws only when all of these fail. Each match goes through ReadMatch, which
 * takes the file, index and family from the matched pattern and asks ReadOwnStyle for the file's
 * own weight and slant in a separate listing query.
 */
#include "platform/text/FaceLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Bytes pass through unsigned char so that values above 127 never reach tolower as negative
// numbers.
std::string Lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// The pointer is into the string's buffer: it is valid only while that string lives unchanged.
const FcChar8* FcText(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

struct FaceAlias {
    std::string_view Name;  // lower case
    std::array<std::string_view, 2> Families;
};

// The names are lower case because they are compared with Lower(faceName), and each name carries
// exactly two families.
constexpr std::array<FaceAlias, 7> kAliases = {{
    {"ms sans serif", {"Liberation Sans", "DejaVu Sans"}},
    {"microsoft sans serif", {"Liberation Sans", "DejaVu Sans"}},
    {"ms shell dlg", {"Liberation Sans", "DejaVu Sans"}},
    {"tahoma", {"Liberation Sans", "DejaVu Sans"}},
    {"arial", {"Liberation Sans", "DejaVu Sans"}},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"times new roman", {"Liberation Serif", "DejaVu Serif"}},
}};

constexpr std::string_view kLastResort = "DejaVu Sans";

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};

// The weight and slant of the file itself. The match cannot tell us: fontconfig's synthetic
// style rules rewrite them to the requested style when they plan to embolden or slant a face.
void ReadOwnStyle(FcConfig* config, FaceLocation& location) {
    PatternPtr pattern(FcPatternCreate());
    // The listing only needs weight and slant back.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_WEIGHT, FC_SLANT, static_cast<char*>(nullptr)));
    if (!pattern || !objects) return;
    // The file together with the index picks out one face of a collection.
    FcPatternAddString(pattern.get(), FC_FILE, FcText(location.File));
    FcPatternAddInteger(pattern.get(), FC_INDEX, location.Index);
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontList(config, pattern.get(), objects.get()));
    // When the file is not listed, Bold and Italic keep the false values ReadMatch started with.
    if (!fonts || fonts->nfont < 1) return;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(fonts->fonts[0], FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[0], FC_SLANT, 0, &slant);
    // Demibold and heavier count as bold; any slant but roman, italic or oblique, counts as
    // italic.
    location.Bold = weight >= FC_WEIGHT_DEMIBOLD;
    location.Italic = slant != FC_SLANT_ROMAN;
}

std::optional<FaceLocation> ReadMatch(FcConfig* config, FcPattern* match) {
    FcChar8* file = nullptr;
    // A match without a file is of no use for loading.
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FaceLocation location;
    location.File = reinterpret_cast<const char*>(file);
    // The index stays 0 when the match has none.
    FcPatternGetInteger(match, FC_INDEX, 0, &location.Index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
        location.Family = reinterpret_cast<const char*>(family);
    }
    ReadOwnStyle(config, location);
    return location;
}

// Whether any of the match's family names (a face may carry several) is `family`.
bool HasFamily(FcPattern* match, std::string_view family) {
    const std::string wanted = Lower(family);
    FcChar8* name = nullptr;
    // Indices are walked until fontconfig reports no further value.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name != nullptr && Lower(reinterpret_cast<const char*>(name)) == wanted) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> PreferredFamilies(std::string_view faceName) {
    const std::string key = Lower(faceName);
    for (const FaceAlias& alias : kAliases) {
        if (alias.Name == key)
            return {std::string(alias.Families[0]), std::string(alias.Families[1])};
    }
    // Unknown names keep their original case.
    return {std::string(faceName)};
}

void FaceLocator::ConfigDeleter::operator()(_FcConfig* config) const { FcConfigDestroy(config); }

FaceLocator::FaceLocator() : config_(FcInitLoadConfigAndFonts()) {
    // Throwing here means config_ is never null for the other methods.
    if (!config_) throw std::runtime_error("Cannot initialise fontconfig");
}

FaceLocator::~FaceLocator() = default;

FaceLocation FaceLocator::Locate(std::string_view faceName, bool bold, bool italic) const {
    // Matches `family` in the wanted style; with `exact`, only a face of that very family.
    auto match = [&](const std::string& family, bool exact) -> std::optional<FaceLocation> {
        PatternPtr pattern(FcPatternCreate());
        if (!pattern) return std::nullopt;
        FcPatternAddString(pattern.get(), FC_FAMILY, FcText(family));
        // Scalable fonts only, because FontFace loads outlines with embedded bitmaps turned off.
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        // Configuration rules run first, then defaults fill what is still unset; fontconfig
        // expects both before FcFontMatch.
        FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr found(FcFontMatch(config_.get(), pattern.get(), &result));
        // FcFontMatch returns the nearest font even for a family that is not installed, so the
        // exact pass checks the family. For example, "Liberation Sans" could come back as DejaVu
        // Sans and is rejected there.
        if (!found || (exact && !HasFamily(found.get(), family))) return std::nullopt;
        return ReadMatch(config_.get(), found.get());
    };

    // For "Arial" this tries Liberation Sans and then DejaVu Sans exactly, then the best match for
    // Liberation Sans, then kLastResort.
    const std::vector<std::string> families = PreferredFamilies(faceName);
    for (const std::string& family : families) {
        if (auto location = match(family, true)) return *location;
    }
    if (auto location = match(families.front(), false)) return *location;
    if (auto location = match(std::string(kLastResort), false)) return *location;
    throw std::runtime_error("No font is installed for the face \"" + std::string(faceName) + "\"");
}

}  // namespace platform
