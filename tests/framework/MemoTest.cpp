// The memo and the string list it keeps its lines in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/FormReader.h"
#include "framework/Memo.h"
#include "support/HeadlessApp.h"

namespace {

using framework::TMemo;
using framework::TStrings;
using platform::Point;
using Lines = std::vector<std::string>;

// "Příliš žluťoučký kůň úpěl ďábelské ódy": every Czech letter with a diacritic, in UTF-8.
const std::string Phrase =
    "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
    "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1\x62\x65lsk\xC3\xA9 \xC3\xB3\x64y";

// Each test calls MakeMemo once; files made with TempFile are removed in TearDown.
class MemoTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* form = nullptr;
    TMemo* memo = nullptr;

    // A frameless form at 50,50 holding the memo at 10,10, with a white background and black text,
    // so InkInRows can treat any pixel that is not white as text.
    void MakeMemo(int width, int height,
                  framework::TBorderStyle border = framework::TBorderStyle::bsNone) {
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsNone);
        form->SetBounds(50, 50, 600, 400);
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBorderStyle(border);
        memo->SetBounds(10, 10, width, height);
        memo->SetColor(framework::clWhite);
        memo->Font().SetColor(framework::clBlack);
        form->Show();
        Pump();
    }

    // Measures with the memo's current font on a 1x1 scratch bitmap; only the extent is used, so
    // it needs MakeMemo to have run first.
    int TextWidth(const std::string& text) {
        platform::Bitmap32 scratch(1, 1);
        platform::Canvas canvas(scratch);
        canvas.SetFont(memo->Font().PlatformFont());
        return canvas.TextExtent(text).Width;
    }

    // Whether anything but the white background shows in a band of client rows.
    bool InkInRows(int top, int bottom) {
        // One screenshot per call; 0xFFFFFFFF is opaque white, the background set in MakeMemo, and
        // each client row is mapped to the screen with ScreenOf.
        const platform::Bitmap32 screen = backend->Screenshot();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < memo->ClientWidth(); ++x) {
                Point p = ScreenOf(*memo, x, y);
                if (screen.GetPixel(p.X, p.Y) != 0xFFFFFFFFu) return true;
            }
        return false;
    }

    std::string TempFile(const std::string& name, const std::string& bytes) {
        auto path = std::filesystem::path(::testing::TempDir()) / ("telvaro_memo_" + name);
        // Written in binary so the line breaks stay as given; the temporary stream closes at the
        // end of the statement, so the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        created_.push_back(path);
        return path.string();
    }

    void TearDown() override {
        for (const auto& p : created_) std::filesystem::remove(p);
        HeadlessApp::TearDown();
    }

private:
    std::vector<std::filesystem::path> created_;
};

TEST_F(MemoTest, WrapsCzechTextToTheWidthAndPaintsEveryLine) {
    MakeMemo(100, 200);
    // Room for the phrase, but not for the first word of the next one.
    int fits = TextWidth(Phrase);
    int tooWide = TextWidth(Phrase + " P\xC5\x99\xC3\xADli\xC5\xA1");
    ASSERT_LT(fits + 2, tooWide);
    // The text area gets the midpoint between the two widths plus both side margins: with fits 300
    // and tooWide 340 it is 320, so each line holds one phrase but not the next word, and three
    // phrases joined by blanks make three lines.
    memo->SetWidth(fits + (tooWide - fits) / 2 + 2 * TMemo::MarginX);
    memo->Lines().Add(Phrase + " " + Phrase + " " + Phrase);
    Pump();
    EXPECT_EQ(memo->LineCount(), 3);

    // Lines start at MarginY and stack one LineHeight apart.
    int lineHeight = memo->LineHeight();
    int top = TMemo::MarginY;
    EXPECT_TRUE(InkInRows(top, top + lineHeight));
    EXPECT_TRUE(InkInRows(top + 2 * lineHeight, top + 3 * lineHeight));
    EXPECT_FALSE(InkInRows(top + 3 * lineHeight, memo->ClientHeight()));
    EXPECT_FALSE(InkInRows(0, top));  // the margin above the text stays clear

    memo->SetWordWrap(false);
    // Without wrapping, the one added string is one line again, so LineCount counts display lines
    // rather than strings.
    EXPECT_EQ(memo->LineCount(), 1);
    // A second line of its own, and an empty one between.
    memo->SetWordWrap(true);
    memo->Lines().Add("");
    memo->Lines().Add(Phrase);
    // The long string gives three lines, the empty string one and the phrase one, five in all.
    EXPECT_EQ(memo->LineCount(), 5);
}

TEST_F(MemoTest, ScrollsWithWheelAndKeysOnlyWhenTheTextIsTaller) {
    MakeMemo(200, 10);
    // Five line heights plus MarginY fit exactly five whole lines; with 20 lines the last top line
    // is 15.
    memo->SetHeight(5 * memo->LineHeight() + TMemo::MarginY);
    for (int i = 0; i < 20; ++i) memo->Lines().Add("Line " + std::to_string(i));
    ASSERT_EQ(memo->VisibleLineCount(), 5);
    memo->SetFocus();
    Pump();
    backend->MoveMouse(ScreenOf(*memo, 20, 20));
    // One wheel step scrolls three lines.
    backend->Wheel(-1);
    Pump();
    EXPECT_EQ(memo->TopLine(), 3);
    struct Step {
        std::uint32_t Key;
        int Top;
    };
    // Down moves by one; Page Down by the five visible lines, 4 to 9; End goes to 15, which is 20
    // minus 5; Down at the end and Up at 0 change nothing; Home goes to 0.
    const Step steps[] = {{platform::VK_DOWN, 4},  {platform::VK_NEXT, 9}, {platform::VK_END, 15},
                          {platform::VK_DOWN, 15}, {platform::VK_UP, 14},  {platform::VK_HOME, 0},
                          {platform::VK_UP, 0}};
    for (const Step& s : steps) {
        backend->PressKey(s.Key);
        Pump();
        EXPECT_EQ(memo->TopLine(), s.Top) << "key " << s.Key;
    }
    backend->Wheel(+1);
    Pump();
    EXPECT_EQ(memo->TopLine(), 0);

    // Scrolled, the first line shown is "Line 3" at the top.
    memo->SetTopLine(3);
    Pump();
    EXPECT_TRUE(InkInRows(TMemo::MarginY, TMemo::MarginY + memo->LineHeight()));

    // Replacing the text with a single line resets TopLine to 0, and the wheel does nothing
    // because the text fits.
    memo->Lines().SetText("short");
    EXPECT_EQ(memo->TopLine(), 0);
    backend->Wheel(-1);
    Pump();
    EXPECT_EQ(memo->TopLine(), 0);
}

TEST_F(MemoTest, TypingAppendsUnlessReadOnly) {
    MakeMemo(200, 100);
    memo->Lines().SetText("Telvaro");
    memo->SetFocus();
    Pump();
    memo->SetReadOnly(true);
    backend->PressKey('A', "ab");
    backend->PressKey(platform::VK_RETURN, "\r");
    backend->PressKey(platform::VK_BACK, "\b");
    Pump();
    // Neither the typed text, Enter nor Backspace changed a read-only memo.
    EXPECT_EQ(memo->Lines().Text(), "Telvaro");

    memo->SetReadOnly(false);
    backend->PressKey('A', " \xC4\x8D");  // " č"
    backend->PressKey(platform::VK_RETURN, "\r");
    backend->PressKey('X', "x");
    Pump();
    // Typed text goes at the end, and Enter starts a new line that Text joins with CRLF.
    EXPECT_EQ(memo->Lines().Text(), "Telvaro \xC4\x8D\r\nx");
    // Backspace takes whole letters, and joins lines when a line is empty.
    for (int i = 0; i < 3; ++i) backend->PressKey(platform::VK_BACK, "\b");
    Pump();
    EXPECT_EQ(memo->Lines().Text(), "Telvaro ");
    // The memo's own Text equals its lines' text.
    EXPECT_EQ(memo->Text(), "Telvaro ");
}

TEST_F(MemoTest, BorderStyleGivesTheSunkenEdge) {
    MakeMemo(100, 50, framework::TBorderStyle::bsSingle);
    // bsSingle shows as the WS_EX_CLIENTEDGE window style.
    EXPECT_NE(ws->GetExStyle(memo->Handle()) & platform::WS_EX_CLIENTEDGE, 0u);
    // The client width loses one edge on each side: an edge of 2 leaves 96.
    EXPECT_EQ(memo->ClientWidth(), 100 - 2 * ws->Metrics().ClientEdge);
    // Switching back on a live memo clears the style and restores the full width.
    memo->SetBorderStyle(framework::TBorderStyle::bsNone);
    EXPECT_EQ(ws->GetExStyle(memo->Handle()) & platform::WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(memo->ClientWidth(), 100);
}

TEST_F(MemoTest, LoadFromFileSplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    };
    // CRLF, a lone LF and a lone CR each end a line, and LF followed by CR counts as two breaks; a
    // final break adds no empty line, and an empty file gives no lines.
    const Case cases[] = {
        {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
        {"lf", "one\ntwo", {"one", "two"}},
        {"cr", "one\rtwo\r", {"one", "two"}},
        {"mixed", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
        {"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
        {"empty", "", {}},
        {"only_break", "\r\n", {""}},
        {"eight_bit", "\xE8\x61j\r\n", {"\xE8\x61j"}},  // bytes kept as they are
    };
    for (const Case& c : cases) {
        TStrings lines;
        // The old entry must be gone afterwards, so loading replaces the list instead of appending
        // to it.
        lines.Add("old");
        lines.LoadFromFile(TempFile(c.Name, c.Bytes));
        EXPECT_EQ(lines.List(), c.Expected) << c.Name;
    }
}

TEST_F(MemoTest, LoadFromFileNamesTheFileAndTheReasonWhenItCannotOpen) {
    TStrings lines;
    lines.Add("kept");
    const std::string missing = ::testing::TempDir() + "telvaro_memo_no_such_file.txt";
    const std::string directory = ::testing::TempDir();
    struct Case {
        std::string Path;
        std::string Message;
    };
    // The message is the quoted path and the system's reason, with no ending stop; the error box
    // in the form test adds the stop.
    const Case cases[] = {
        {missing, "Cannot open file \"" + missing + "\". No such file or directory"},
        {directory, "Cannot open file \"" + directory + "\". Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            lines.LoadFromFile(c.Path);
            ADD_FAILURE() << "no error for " << c.Path;
        } catch (const framework::EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // A failed load leaves the list as it was.
        EXPECT_EQ(lines.List(), Lines{"kept"});
    }
}

TEST_F(MemoTest, StringsJoinWithCrLfAndCheckTheirIndexes) {
    TStrings lines;
    int changes = 0;
    lines.OnChange = [&](framework::TObject*) { ++changes; };
    // Accepts LF and CRLF breaks, rejoins them with CRLF and no final break, and raises one change
    // event for the whole text.
    lines.SetText("a\nb\r\nc");
    EXPECT_EQ(lines.Text(), "a\r\nb\r\nc");
    EXPECT_EQ(changes, 1);
    // Two edits between BeginUpdate and EndUpdate raise a single event.
    lines.BeginUpdate();
    lines.Add("d");
    lines.Delete(0);
    lines.EndUpdate();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(lines.Text(), "b\r\nc\r\nd");
    try {
        (void)lines[3];
        ADD_FAILURE() << "no error";
    } catch (const framework::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
    EXPECT_THROW(lines.Delete(-1), framework::EListError);
    // A sorted list puts each Add in order and returns the position: "a" goes to 0, and "bb" goes
    // to 2, after "b".
    lines.SetSorted(true);
    EXPECT_EQ(lines.Add("a"), 0);
    EXPECT_EQ(lines.Add("bb"), 2);
    EXPECT_EQ(lines.Text(), "a\r\nb\r\nbb\r\nc\r\nd");
}

TEST_F(MemoTest, ReadsItsLinesAndLookFromADescription) {
    framework::ClassRegistry registry;
    // The registry must know TMemo before the description is read into a form made in code.
    framework::RegisterMemoClasses(registry);
    auto* root = new framework::TForm(app.get());
    framework::ReadComponentText(*root,
                                 "object Main: TForm\n"
                                 "  object memoInfo: TMemo\n"
                                 "    BorderStyle = bsNone\n"
                                 "    Lines.Strings = (\n"
                                 "      'Telvaro & Programs News')\n"
                                 "    ReadOnly = True\n"
                                 "    ScrollBars = ssVertical\n"
                                 "  end\n"
                                 "end\n",
                                 registry);
    // The memo is found under the name given in the description.
    auto* read = dynamic_cast<TMemo*>(root->FindComponent("memoInfo"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Lines().List(), Lines{"Telvaro & Programs News"});
    EXPECT_EQ(read->BorderStyle(), framework::TBorderStyle::bsNone);
    EXPECT_TRUE(read->ReadOnly());
    // WordWrap is not in the description, so this checks its default.
    EXPECT_TRUE(read->WordWrap());
    EXPECT_EQ(read->ScrollBars(), framework::TScrollStyle::ssVertical);
}

}  // namespace
