/*
 * Turns one description section into a TsGeneralData record. A SectionLookup answers each key
 * either from the section and its PARENTCLASS chain (ChainLookup) or from the section alone
 * (OwnLookup). BuildSection asks it key by key through Reader and keeps the field of `base`
 * wherever the lookup answers nothing. Integers pass through UsableInteger, so an absent key, a
 * non-number and -1 all mean "not set", and colours may go through Converted. The normal and hot
 * values end up copied into Props[0] and Props[1].
 */
#include "skin/SectionReader.h"

#include <algorithm>
#include <set>

namespace skin {

// ParseInteger does the parsing, so "$FF" gives 255 while "abc" or "-1" give nothing, which leaves
// the caller's fallback in force.
std::optional<int> UsableInteger(const std::string* text) {
    if (!text) return std::nullopt;
    auto value = ParseInteger(*text);
    if (!value || *value == -1) return std::nullopt;
    return value;
}

int Converted(int value) { return int(platform::ResolveColor(platform::ColorRef(value))); }

// The walk is redone on every query and `seen` is new each time, so with A naming B and B naming A
// a lookup from A visits A, then B, and stops when A comes back. The description is held by
// reference and must outlive the lookup; a missing starting section answers nothing for every key.
SectionLookup ChainLookup(const SkinDescription& description, const std::string& section) {
    // Visits the section and then its parents; a parent naming itself, or any circle of
    // parents, ends the walk.
    auto walk = [&description, section](auto&& visit) {
        std::set<std::string> seen;
        std::string name = section;
        for (bool own = true;; own = false) {
            const SkinDescription::Section* s = description.FindSection(name);
            if (!s || !seen.insert(name).second) return;
            if (visit(*s, own)) return;
            const std::string* parent = s->Find("PARENTCLASS");
            if (!parent || *parent == name) return;
            name = *parent;
        }
    };
    SectionLookup lookup;
    // Each visited section overwrites `result` and the walk stops at the first usable integer, so
    // when no section has one the last failed read leaves it empty.
    lookup.Int = [walk](const std::string& key, bool alwaysConvert) {
        std::optional<int> result;
        walk([&](const SkinDescription::Section& s, bool own) {
            result = UsableInteger(s.Find(key));
            if (result && (!own || alwaysConvert)) result = Converted(*result);
            return result.has_value();
        });
        return result;
    };
    // Any present value stops the walk, whatever its text; there is no -1 rule and no conversion
    // here.
    lookup.Text = [walk](const std::string& key) {
        std::optional<std::string> result;
        walk([&](const SkinDescription::Section& s, bool) {
            if (const std::string* v = s.Find(key)) result = *v;
            return result.has_value();
        });
        return result;
    };
    return lookup;
}

// The lambdas keep a reference to `section`, which must outlive the lookup.
SectionLookup OwnLookup(const SkinDescription::Section& section) {
    SectionLookup lookup;
    lookup.Int = [&section](const std::string& key, bool alwaysConvert) {
        auto value = UsableInteger(section.Find(key));
        if (value && alwaysConvert) value = Converted(*value);
        return value;
    };
    lookup.Text = [&section](const std::string& key) -> std::optional<std::string> {
        if (const std::string* v = section.Find(key)) return *v;
        return std::nullopt;
    };
    return lookup;
}

namespace {

struct Reader {
    const SectionLookup& Lookup;

    int Int(const char* key, int fallback, bool convert = false) const {
        return Lookup.Int(key, convert).value_or(fallback);
    }
    platform::ColorRef Color(const char* key, platform::ColorRef fallback,
                             bool convert = false) const {
        return platform::ColorRef(Int(key, int(fallback), convert));
    }
    // A present value other than "1" or TRUE reads as false rather than as the fallback.
    bool Bool(const char* key, bool fallback) const {
        auto text = Lookup.Text(key);
        return text ? IsTrueText(*text) : fallback;
    }
    std::string Text(const char* key, const std::string& fallback) const {
        return Lookup.Text(key).value_or(fallback);
    }
    // Font colours never ask for conversion, so a section's own font colours stay as written while
    // inherited ones are converted by ChainLookup.
    FontColors Fonts(const char* const (&keys)[5], const FontColors& fallback) const {
        FontColors colors;
        for (std::size_t i = 0; i < 5; ++i) colors[i] = Color(keys[i], fallback[i]);
        return colors;
    }
};

// Shares and transparencies are percentages; a value outside 0..100 behaves like the
// nearest end, so that sums and products of them cannot overflow.
int Percent(int value) { return std::clamp(value, 0, 100); }

// A no-gradient value forces the share to 0 whatever the percent key said, so the percent must
// already have been read when this runs.
void ReadGradient(const std::string& data, TsGradArray& array, int& percent) {
    array = ParseGradient(data);
    if (IsNoGradient(data)) percent = 0;
}

}  // namespace

// Starting from a copy of `base` keeps every field not read here; Name always comes from `name`.
TsGeneralData BuildSection(const std::string& name, const SectionLookup& lookup,
                           const TsGeneralData& base) {
    static const char* const NormalFonts[5] = {"FONTCOLOR", "TCLEFT", "TCTOP", "TCRIGHT",
                                               "TCBOTTOM"};
    static const char* const HotFonts[5] = {"HOTFONTCOLOR", "HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT",
                                            "HOTTCBOTTOM"};
    Reader r{lookup};
    TsGeneralData s = base;
    s.Name = name;
    s.ParentClass = r.Text("PARENTCLASS", base.ParentClass);
    // Any count of states beyond what a mask can hold behaves like that count.
    s.States = std::clamp(r.Int("STATES", base.States), 0, 32767);
    s.GiveOwnFont = r.Bool("GIVEOWNFONT", base.GiveOwnFont);
    s.ReservedBoolean = r.Bool("RESERVEDBOOLEAN", base.ReservedBoolean);
    s.ShowFocus = r.Bool("SHOWFOCUS", base.ShowFocus);
    s.Glow = r.Int("GLOW", base.Glow);
    s.GlowMargin = r.Int("GLOWMARGIN", base.GlowMargin);
    // COLOR, GCOL and HGCOL ask for conversion even when the section itself holds them; HOTCOLOR
    // does not.
    s.Color = r.Color("COLOR", base.Color, true);
    s.Transparency = Percent(r.Int("TRANSPARENCY", base.Transparency));
    s.GradientPercent = Percent(r.Int("GRADIENTPERCENT", base.GradientPercent));
    s.GradientData = r.Text("GRADIENTDATA", base.GradientData);
    ReadGradient(s.GradientData, s.GradientArray, s.GradientPercent);
    s.ImagePercent = Percent(r.Int("IMAGEPERCENT", base.ImagePercent));
    s.FontColor = r.Fonts(NormalFonts, base.FontColor);
    s.FadingEnabled = r.Bool("FADINGENABLED", base.FadingEnabled);
    s.FadingIterations = r.Int("FADINGITERATIONS", base.FadingIterations);
    s.GlowColor = r.Color("GCOL", base.GlowColor, true);
    // The byte cast wraps: a GSIZE of 300 is stored as 44.
    s.GlowSize = std::uint8_t(r.Int("GSIZE", base.GlowSize));

    // Props[0] mirrors the normal fields just read; its texture index is reset to -1 whatever
    // `base` held.
    TsGenState& normal = s.Props[0];
    normal.Color = s.Color;
    normal.FontColor = s.FontColor;
    normal.GradientPercent = s.GradientPercent;
    normal.GradientData = s.GradientData;
    normal.GradientArray = s.GradientArray;
    normal.ImagePercent = s.ImagePercent;
    normal.TextureIndex = -1;
    normal.GlowColor = s.GlowColor;
    normal.GlowSize = s.GlowSize;
    normal.Transparency = s.Transparency;
    // A STATES of 0 or 1 lands here; Props[1] becomes a copy of the normal state while the
    // record's Hot fields keep the values of `base`.
    if (s.States < 2) {
        // One state only: the hot state is never shown, so its keys are not read.
        s.Props[1] = normal;
        return s;
    }
    s.HotColor = r.Color("HOTCOLOR", base.HotColor);
    s.HotTransparency = Percent(r.Int("HOTTRANSPARENCY", base.HotTransparency));
    s.HotGradientPercent = Percent(r.Int("HOTGRADIENTPERCENT", base.HotGradientPercent));
    s.HotGradientData = r.Text("HOTGRADIENTDATA", base.HotGradientData);
    ReadGradient(s.HotGradientData, s.HotGradientArray, s.HotGradientPercent);
    s.HotImagePercent = Percent(r.Int("HOTIMAGEPERCENT", base.HotImagePercent));
    s.HotFontColor = r.Fonts(HotFonts, base.HotFontColor);
    s.HotGlowColor = r.Color("HGCOL", base.HotGlowColor, true);
    s.HotGlowSize = std::uint8_t(r.Int("HGSIZE", base.HotGlowSize));

    TsGenState& hot = s.Props[1];
    hot.Color = s.HotColor;
    hot.FontColor = s.HotFontColor;
    hot.GradientPercent = s.HotGradientPercent;
    hot.GradientData = s.HotGradientData;
    hot.GradientArray = s.HotGradientArray;
    hot.ImagePercent = s.HotImagePercent;
    hot.TextureIndex = -1;
    hot.GlowColor = s.HotGlowColor;
    hot.GlowSize = s.HotGlowSize;
    hot.Transparency = s.HotTransparency;
    return s;
}

}  // namespace skin
