/*
 * Classifies control kinds by inclusive number ranges and derives section names and background
 * bits from kinds and section data. The kind tests and DefaultSectionForKind share one range
 * matcher.
 */
#include "skin/CommonData.h"

#include <initializer_list>
#include <utility>

#include "skin/PackedSkin.h"

namespace skin {

namespace {

using Range = std::pair<int, int>;

// Bounds are inclusive: kind 51 matches {51, 74}. An empty list matches nothing.
bool InRanges(int kind, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges)
        if (kind >= r.first && kind <= r.second) return true;
    return false;
}

}  // namespace

bool IsEditKind(int kind) {
    return InRanges(kind, {{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}, {231, 231}});
}

bool IsContainerKind(int kind) {
    return InRanges(kind, {{19, 19}, {51, 74}, {110, 110}, {141, 161}});
}

bool IsNoGlowKind(int kind) {
    // The ranges need not be sorted, because every one is checked.
    return InRanges(kind, {{51, 52},
                           {54, 54},
                           {56, 60},
                           {68, 68},
                           {73, 74},
                           {110, 110},
                           {141, 141},
                           {143, 143},
                           {151, 151},
                           {161, 161},
                           {226, 226},
                           {92, 94}});
}

std::string DefaultSectionForKind(int kind, std::string_view className) {
    struct Entry {
        std::initializer_list<Range> Kinds;
        const char* Section;
    };
    // Entries are tried in order, and the first whose ranges hold the kind gives the section. A
    // kind in none of them, such as 9, falls back to className, which may be empty.
    static const Entry table[] = {
        {{{2, 8},
          {10, 10},
          {41, 41},
          {76, 76},
          {78, 78},
          {83, 85},
          {96, 96},
          {131, 131},
          {140, 140},
          {230, 230}},
         "EDIT"},
        {{{11, 18}, {81, 82}}, "COMBOBOX"},
        {{{19, 19}}, "BAR"},
        {{{20, 20}}, "BARTITLE"},
        {{{32, 33}, {152, 152}}, "CHECKBOX"},
        {{{51, 51}, {59, 59}, {68, 68}, {73, 73}}, "PANEL"},
        {{{52, 52}, {58, 58}}, "PANEL_LOW"},
        {{{53, 54}, {60, 60}}, "TOOLBAR"},
        {{{56, 56}}, "DRAGBAR"},
        {{{57, 57}}, "TABSHEET"},
        {{{74, 74}, {226, 226}}, "GROUPBOX"},
        {{{75, 75}}, "SPLITTER"},
        {{{92, 92}, {95, 95}}, "SPEEDBUTTON"},
        {{{93, 94}}, "BUTTON"},
        {{{98, 98}}, "TOOLBUTTON"},
        {{{141, 141}, {143, 143}}, "PAGECONTROL"},
        {{{151, 151}}, "STATUSBAR"},
        {{{161, 161}}, "GAUGE"},
        {{{165, 165}}, "TRACKBAR"},
    };
    for (const Entry& e : table)
        if (InRanges(kind, e.Kinds)) return e.Section;
    return std::string(className);
}

std::string NormalizeSectionName(std::string_view name) {
    // An empty name becomes "UNKNOWN"; any other is upper-cased, so "edit" and "EDIT" name one
    // section.
    return name.empty() ? "UNKNOWN" : UpperCase(name);
}

int BackgroundKindOf(const TsGeneralData& section) {
    // Example: ImagePercent 40 with a first segment of mode 1 gives 4 | 1 = 5. A mode outside 0 to
    // 2, or an empty gradient array, adds nothing.
    int kind = section.ImagePercent != 0 ? 4 : 0;
    if (section.GradientPercent != 0 && !section.GradientArray.empty()) {
        switch (section.GradientArray.front().Mode) {
            case 0: kind |= 2; break;
            case 1: kind |= 1; break;
            case 2: kind |= 3; break;
            default: break;
        }
    }
    return kind;
}

}  // namespace skin
