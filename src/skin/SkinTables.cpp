/*
 * Implements the lookups over a loaded skin's sections, masks and patterns. Each name lookup first
 * asks a hash index built by IndexNames, but uses it only while the table still has the size
 * recorded at indexing time; otherwise it scans the table from the top. Both paths return the
 * first match. Mask, texture and pattern lookups can also walk a section's PARENTCLASS chain. The
 * colour getters fall back to system colours when a section or colour is missing. ResolveIndexes
 * caches the indexes painters need, using the same lookups, so it works with or without IndexNames
 * having run.
 */
#include "skin/SkinTables.h"

#include <optional>

namespace skin {

namespace {

using platform::ColorRef;

// Both values count as "no colour" in the highlight lookups below.
bool IsNoColor(ColorRef c) { return c == 0xFFFFFFFF || c == 0xFF00FF; }

// Section and key in one text; the separator cannot occur in a description's names.
std::string PairName(std::string_view section, std::string_view key) {
    // For example, ("EDIT", "BORDERSMASK") becomes "EDIT\nBORDERSMASK".
    std::string name(section);
    name += '\n';
    name += key;
    return name;
}

// The index's answer when it covers the table: the first entry of that name, or -1.
template <typename Table>
std::optional<int> Indexed(const Table& table, std::size_t size, const std::string& name) {
    // An empty optional means "index not usable, scan instead"; -1 means the index covers the
    // table and the name is absent, so no scan follows.
    if (table.Size != size) return std::nullopt;
    auto found = table.First.find(name);
    return found == table.First.end() ? -1 : found->second;
}

template <typename Rows, typename Name>
void Fill(Rows& rows, Name name, std::unordered_map<std::string, int>& first) {
    // Emplace does not replace an existing key, so duplicate names keep the lowest row, as the
    // linear scans do. A row whose name function returns nothing (a non-texture mask) is left out.
    first.clear();
    first.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (auto n = name(rows[i])) first.emplace(*n, int(i));
}

}  // namespace

int SkinTables::FindSection(std::string_view name) const {
    // An empty name is never looked up and gives -1.
    if (name.empty()) return -1;
    if (auto i = Indexed(sectionIndex_, Sections.size(), std::string(name))) return *i;
    for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].Name == name) return int(i);
    return -1;
}

int SkinTables::FindMaskExact(std::string_view section, std::string_view key) const {
    if (auto i = Indexed(maskIndex_, Masks.size(), PairName(section, key))) return *i;
    for (std::size_t i = 0; i < Masks.size(); ++i)
        if (Masks[i].ClassName == section && Masks[i].PropertyName == key) return int(i);
    return -1;
}

int SkinTables::FindTextureExact(std::string_view section, std::string_view key) const {
    // The texture index is filtered from Masks, so its recorded size is the size of Masks.
    if (auto i = Indexed(textureIndex_, Masks.size(), PairName(section, key))) return *i;
    for (std::size_t i = 0; i < Masks.size(); ++i)
        if (Masks[i].ImgType == 1 && Masks[i].ClassName == section && Masks[i].PropertyName == key)
            return int(i);
    return -1;
}

void SkinTables::IndexNames() {
    Fill(
        Sections, [](const TsGeneralData& s) { return std::optional<std::string>(s.Name); },
        sectionIndex_.First);
    Fill(
        Masks,
        [](const TsMaskData& m) {
            return std::optional<std::string>(PairName(m.ClassName, m.PropertyName));
        },
        maskIndex_.First);
    Fill(
        Masks,
        [](const TsMaskData& m) {
            return m.ImgType == 1
                       ? std::optional<std::string>(PairName(m.ClassName, m.PropertyName))
                       : std::nullopt;
        },
        textureIndex_.First);
    Fill(
        Patterns,
        [](const TsPatternData& p) {
            return std::optional<std::string>(PairName(p.ClassName, p.PropertyName));
        },
        patternIndex_.First);
    // The sizes are recorded only after all maps are filled, which is what makes Indexed accept
    // them.
    sectionIndex_.Size = Sections.size();
    maskIndex_.Size = textureIndex_.Size = Masks.size();
    patternIndex_.Size = Patterns.size();
}

// A section whose parent names itself stays -1; a missing or empty parent gives -1 through
// FindSection.
std::vector<int> SkinTables::ParentIndexes() const {
    std::vector<int> parent(Sections.size(), -1);
    for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].ParentClass != Sections[i].Name)
            parent[i] = FindSection(Sections[i].ParentClass);
    return parent;
}

namespace {

// Walks the PARENTCLASS chain of a section, asking `find` at each step. The walk stops at a
// parent equal to the section itself and, as a circle of parents would never end, after as
// many steps as there are sections.
template <typename Find>
int FindAlongChain(const SkinTables& tables, int sectionIndex, std::string_view section,
                   Find find) {
    // With no section index or name there is no chain to walk.
    if (sectionIndex < 0 || section.empty()) return -1;
    std::string name(section);
    // The step bound allows Sections.size()+1 lookups. If A names B as parent and B names A, and
    // neither has the key, the loop ends after that many steps and returns -1.
    for (std::size_t step = 0; step <= tables.Sections.size(); ++step) {
        int found = find(name);
        // With an invalid section index no parent can be read, so the result of the first lookup
        // is final.
        if (found >= 0 || !tables.ValidSection(sectionIndex)) return found;
        const std::string& parent = tables.Sections[std::size_t(sectionIndex)].ParentClass;
        int parentIndex = tables.FindSection(parent);
        // Only the parent text is compared with the current name; the section index is used just
        // to read ParentClass.
        if (parent == name || parentIndex < 0) return -1;
        name = parent;
        sectionIndex = parentIndex;
    }
    return -1;
}

}  // namespace

int SkinTables::FindMask(int sectionIndex, std::string_view section, std::string_view key) const {
    return FindAlongChain(*this, sectionIndex, section,
                          [&](const std::string& name) { return FindMaskExact(name, key); });
}

int SkinTables::FindTexture(int sectionIndex, std::string_view section,
                            std::string_view key) const {
    return FindAlongChain(*this, sectionIndex, section,
                          [&](const std::string& name) { return FindTextureExact(name, key); });
}

int SkinTables::FindPattern(int sectionIndex, std::string_view section,
                            std::string_view key) const {
    return FindAlongChain(*this, sectionIndex, section, [&](const std::string& name) {
        // Same index-then-scan order as the exact mask lookups, applied to patterns at each chain
        // step.
        if (auto i = Indexed(patternIndex_, Patterns.size(), PairName(name, key))) return *i;
        for (std::size_t i = 0; i < Patterns.size(); ++i)
            if (Patterns[i].ClassName == name && Patterns[i].PropertyName == key) return int(i);
        return -1;
    });
}

ColorRef SkinTables::GlobalColor() const {
    // Without GLOBALINFO the system button-face colour is used; otherwise the section's Color goes
    // through ResolveColor.
    int i = FindSection("GLOBALINFO");
    return i < 0 ? platform::GetSysColor(platform::COLOR_BTNFACE)
                 : platform::ResolveColor(Sections[std::size_t(i)].Color);
}

ColorRef SkinTables::GlobalFontColor() const {
    int i = FindSection("GLOBALINFO");
    // The fallback is one of the values IsNoColor rejects, so callers can tell that no global font
    // colour exists.
    return i < 0 ? 0xFF00FF : Sections[std::size_t(i)].FontColor[0];
}

ColorRef SkinTables::GlobalHotColor() const {
    int i = FindSection("GLOBALINFO");
    return i < 0 ? platform::GetSysColor(platform::COLOR_WINDOW)
                 : Sections[std::size_t(i)].HotColor;
}

ColorRef SkinTables::EditFontColor() const {
    int i = FindSection("EDIT");
    // Props[0] is the normal state; only the text colour of FontColors is used.
    return i < 0 ? platform::GetSysColor(platform::COLOR_WINDOWTEXT)
                 : Sections[std::size_t(i)].Props[0].FontColor[0];
}

ColorRef SkinTables::HighlightColor(bool hot) const {
    int selection = FindSection("SELECTION");
    if (selection >= 0) {
        const TsGeneralData& s = Sections[std::size_t(selection)];
        // The hot state is taken only when the section has at least two states; with States 1 a
        // hot request reads Props[0].
        ColorRef c = s.Props[hot && s.States >= 2 ? 1 : 0].Color;
        if (!IsNoColor(c)) return c;
    }
    int menu = FindSection("MENUITEM");
    if (menu >= 0) {
        ColorRef c = Sections[std::size_t(menu)].HotColor;
        // 0xFFFFFF is also rejected because it is the HotColor default of TsGeneralData, so an
        // unset menu hot colour falls through to the system highlight.
        if (!IsNoColor(c) && c != 0xFFFFFF) return c;
    }
    return platform::GetSysColor(platform::COLOR_HIGHLIGHT);
}

ColorRef SkinTables::HighlightFontColor(bool hot) const {
    int selection = FindSection("SELECTION");
    if (selection >= 0) {
        const TsGeneralData& s = Sections[std::size_t(selection)];
        // Uses the same state choice as HighlightColor, but reads the text colour.
        ColorRef c = s.Props[hot && s.States >= 2 ? 1 : 0].FontColor[0];
        if (!IsNoColor(c)) return c;
    }
    int menu = FindSection("MENUITEM");
    if (menu >= 0) {
        ColorRef c = Sections[std::size_t(menu)].HotFontColor[0];
        if (!IsNoColor(c)) return c;
    }
    return platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT);
}

int SkinTables::MaskStateWidth(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    // States sit side by side: a mask 120 wide with ImageCount 4 gives 30, and a count of 0 or
    // less gives 0.
    return m.ImageCount <= 0 ? 0 : m.R.Width() / m.ImageCount;
}

int SkinTables::MaskStateHeight(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    if (m.MaskType < 0) return 0;
    // States are stacked in MaskType+1 rows: a height of 60 with MaskType 1 gives 30.
    return m.R.Height() / (m.MaskType + 1);
}

namespace {
int BorderOr(int stored, int common, int whole) {
    // A stored side width wins, then the common BorderWidth, then the whole state size: WL 0 with
    // BorderWidth 5 gives 5.
    return stored > 0 ? stored : common > 0 ? common : whole;
}
}  // namespace

int SkinTables::MaskBorderLeft(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    // A mask without a state count is one image wide.
    int stateWidth = m.ImageCount == 0 ? m.R.Width() : MaskStateWidth(index);
    return BorderOr(m.WL, m.BorderWidth, stateWidth);
}

int SkinTables::MaskBorderTop(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    return BorderOr(m.WT, m.BorderWidth, MaskStateHeight(index));
}

int SkinTables::MaskBorderRight(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    return BorderOr(m.WR, m.BorderWidth, MaskStateWidth(index));
}

int SkinTables::MaskBorderBottom(int index) const {
    if (!ValidMask(index)) return 0;
    const TsMaskData& m = Masks[std::size_t(index)];
    return BorderOr(m.WB, m.BorderWidth, MaskStateHeight(index));
}

void SkinTables::ResolveIndexes() {
    // Results collect in a local copy and replace Indexes in one assignment at the end; any key
    // not found stays -1.
    ResolvedIndexes r;
    r.GlobalInfo = FindSection("GLOBALINFO");
    // Global masks are looked up along GLOBALINFO's chain; without that section every one of them
    // is -1.
    auto global = [&](const char* key) { return FindMask(r.GlobalInfo, "GLOBALINFO", key); };
    const char* boxes[] = {"BOXCHECKED",   "BOXUNCHECKED",   "BOXGRAYED",
                           "RADIOCHECKED", "RADIOUNCHECKED", "RADIOGRAYED",
                           "SMALLCHECKED", "SMALLUNCHECKED", "SMALLGRAYED"};
    // Each name array must have as many entries as its target array (9, 3, 6, 11, 4), since the
    // loops run to the target size.
    for (std::size_t i = 0; i < r.CheckBoxes.size(); ++i) r.CheckBoxes[i] = global(boxes[i]);
    r.ExBorder = global("EXBORDER");
    const char* grips[] = {"GRIPIMAGE", "GRIPHORZ", "GRIPVERT"};
    for (std::size_t i = 0; i < r.Grips.size(); ++i) r.Grips[i] = global(grips[i]);

    r.ComboBtn = FindSection("COMBOBTN");
    if (r.ComboBtn >= 0) {
        // The border mask is searched in COMBOBTN only, while the textures may come from its
        // parents.
        r.ComboBtnBorder = FindMaskExact("COMBOBTN", "BORDERSMASK");
        r.ComboBtnTexture = FindTexture(r.ComboBtn, "COMBOBTN", "PATTERN");
        r.ComboBtnHotTexture = FindTexture(r.ComboBtn, "COMBOBTN", "HOTPATTERN");
    }
    // An exact lookup needs no section index, so the glyph is found even when no COMBOBOX section
    // exists.
    r.ComboGlyph = FindMaskExact("COMBOBOX", "GLYPHMASK");

    const char* tabs[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    for (std::size_t i = 0; i < r.Tabs.size(); ++i) {
        r.Tabs[i].Section = FindSection(tabs[i]);
        // A missing tab section gives index -1, and FindMask then returns -1 for its border.
        r.Tabs[i].BorderMask = FindMask(r.Tabs[i].Section, tabs[i], "BORDERSMASK");
    }
    const char* buttons[] = {"SCROLLBTNTOP",   "SCROLLBTNBOTTOM", "SCROLLBTNLEFT",
                             "SCROLLBTNRIGHT", "SCROLLSLIDERV",   "SCROLLSLIDERH"};
    for (std::size_t i = 0; i < r.ScrollButtons.size(); ++i) {
        auto& b = r.ScrollButtons[i];
        b.Section = FindSection(buttons[i]);
        b.BorderMask = FindMask(b.Section, buttons[i], "BORDERSMASK");
        b.Glyph = FindMask(b.Section, buttons[i], "GLYPHMASK");
        b.Texture = FindTexture(b.Section, buttons[i], "PATTERN");
        b.HotTexture = FindTexture(b.Section, buttons[i], "HOTPATTERN");
    }
    const char* titles[] = {"BICONCLOSE", "BICLOSEALONE", "BICONMAX",   "BICONNORM",
                            "BICONMIN",   "BICONHELP",    "SICONCLOSE", "SICONMAX",
                            "SICONNORM",  "SICONMIN",     "SICONHELP"};
    for (std::size_t i = 0; i < r.TitleButtons.size(); ++i) r.TitleButtons[i] = global(titles[i]);
    const char* bars[] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    for (std::size_t i = 0; i < r.ScrollBars.size(); ++i) {
        auto& b = r.ScrollBars[i];
        b.Section = FindSection(bars[i]);
        b.BorderMask = FindMask(b.Section, bars[i], "BORDERSMASK");
        b.Texture = FindTexture(b.Section, bars[i], "PATTERN");
        b.HotTexture = FindTexture(b.Section, bars[i], "HOTPATTERN");
    }
    r.WebButton = FindSection("WEBBUTTON");
    // Replacing the whole struct also clears any indexes left over from a previous skin.
    Indexes = r;
}

}  // namespace skin
