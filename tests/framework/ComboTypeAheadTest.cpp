// The combo box's type-ahead: letters typed on the headless display, the clock driven by hand.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/ComboBox.h"
#include "support/HeadlessApp.h"

namespace {

using framework::TComboBox;

class ComboTypeAheadTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* form = nullptr;
    TComboBox* combo = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        HeadlessApp::SetUp();
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsNone);
        form->SetBounds(100, 100, 300, 60);
        combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 150, 22);
        combo->SetStyle(framework::TComboBoxStyle::csDropDownList);
        for (const char* name :
             {"Alfa", "Bravo", "bob", "Beta", "Charlie", "Česká", "Delta", "Mike", "Ábel"})
            combo->AddItem(name);
        combo->SetItemIndex(0);
        combo->OnChange = [this](framework::TObject*) { events.push_back("Change"); };
        combo->OnSelect = [this](framework::TObject*) {
            events.push_back("Select " + std::to_string(combo->ItemIndex()));
        };
        form->Show();
        combo->SetFocus();
        Pump();
        ASSERT_TRUE(combo->Focused());
    }

    // Each character as the keyboard gives it: the key's press, then its text.
    void Type(const std::string& text) {
        for (char c : text) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            backend->PressKey(letter ? std::uint32_t(c & ~0x20) : 0, std::string(1, c));
            Pump();
        }
    }
    void TypeText(const std::string& utf8) {
        backend->PressKey(0, utf8);
        Pump();
    }
    void Wait(unsigned ms) { clock->Advance(ms); }
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
};

// The closed combo picks what the typed text leads to, as the arrow keys pick (OnChange and
// OnSelect); keys within a second count together, a later one starts afresh after the chosen
// entry, and one letter again and again steps through the entries that start with it.
TEST_F(ComboTypeAheadTest, TypedLettersPickTheNextEntryThatStartsWithThem) {
    struct Step {
        const char* what;
        unsigned waitMs;
        std::string typed;
        int index;
        std::vector<std::string> events;
    };
    const std::vector<Step> steps = {
        {"a first letter moves on from the choice", 0, "b", 1, {"Change", "Select 1"}},
        {"a second key keeps looking from there, in either case",
         100,
         "O",
         2,
         {"Change", "Select 2"}},
        {"the same text again keeps the entry, and reports nothing", 100, "b", 2, {}},
        {"a second later the text starts afresh after the choice",
         1001,
         "b",
         3,
         {"Change", "Select 3"}},
        {"the letter again steps on, and round to the start", 100, "b", 1, {"Change", "Select 1"}},
        {"and again", 100, "b", 2, {"Change", "Select 2"}},
        {"two keys", 1001, "ch", 4, {"Change", "Select 4"}},
        {"a whole second still counts: \"cha\" keeps Charlie", 1000, "a", 4, {}},
        {"nothing starts so: the choice stays", 100, "x", 4, {}},
        {"text beyond ASCII", 1001, "Č", 5, {"Change", "Select 5"}},
        {"ASCII letters of any case are the same", 1001, "D", 6, {"Change", "Select 6"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Wait(s.waitMs);
        if (s.typed == "Č")
            TypeText(s.typed);
        else
            Type(s.typed);
        EXPECT_EQ(combo->ItemIndex(), s.index);
        EXPECT_EQ(TakeEvents(), s.events);
    }
    EXPECT_FALSE(combo->DroppedDown());
}

// The fold it is given decides what counts as the same: here accents are dropped, so "c" finds
// "Česká" after "Charlie" and "a" finds "Ábel" after "Alfa".
TEST_F(ComboTypeAheadTest, AFoldItIsGivenComparesWithoutAccents) {
    combo->SetTypeAheadFold([](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "\xC4\x8C" || text.substr(i, 2) == "\xC4\x8D") {  // Č č
                out += 'c';
                ++i;
            } else if (text.substr(i, 2) == "\xC3\x81") {  // Á
                out += 'a';
                ++i;
            } else {
                out += char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
            }
        }
        return out;
    });
    Type("c");
    EXPECT_EQ(combo->ItemIndex(), 4);
    Wait(100);
    Type("c");  // "cc": on to the next one that starts with "c"
    EXPECT_EQ(combo->ItemIndex(), 5);
    Wait(1001);
    TypeText("Č");
    EXPECT_EQ(combo->ItemIndex(), 4) << "round past the end to the first";
    Wait(1001);
    Type("a");
    EXPECT_EQ(combo->ItemIndex(), 8);
    // Entries added later are compared too.
    combo->AddItem("Cyril");
    Wait(1001);
    Type("cy");
    EXPECT_EQ(combo->ItemIndex(), 9);
}

// The open list only highlights what the text leads to; Enter takes it as the user's pick.
TEST_F(ComboTypeAheadTest, TheOpenListHighlightsAndEnterPicks) {
    backend->PressKey(platform::VK_F4);
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    Type("d");
    EXPECT_EQ(combo->DropDownList()->HotIndex(), 6);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(TakeEvents().empty());
    Wait(100);
    Type("e");  // "de": Delta still
    EXPECT_EQ(combo->DropDownList()->HotIndex(), 6);
    backend->PressKey(platform::VK_RETURN, "\r");
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 6);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Change", "Select 6"}));
}

// A handler of OnKeyDown that takes a key (the window's shortcuts do) keeps its text from the
// list; a key it lets through types.
TEST_F(ComboTypeAheadTest, AKeyAHandlerTookTypesNothing) {
    combo->OnKeyDown = [](framework::TObject*, std::uint16_t& key, framework::TShiftState) {
        if (key == 'M') key = 0;
    };
    Type("m");
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(TakeEvents().empty());
    combo->OnKeyDown.Clear();
    Wait(1001);
    Type("m");
    EXPECT_EQ(combo->ItemIndex(), 7);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Change", "Select 7"}));
}

}  // namespace
