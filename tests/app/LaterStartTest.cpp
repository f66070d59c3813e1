// A later start of the program hands its request to the window that runs: the window comes to
// the front and takes the playlist, with the presets following their stations into it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WindowSystem.h"
#include "skinctl/TsComboBox.h"
#include "support/FormTVFixture.h"

namespace {

using apptest::FormTVFixture;

// Message boxes are captured in `boxes` instead of being shown, so each test can check which
// messages were raised and what they said.
class LaterStartTest : public FormTVFixture {
protected:
    std::vector<std::string> boxes;

    // Stations A, B, C, D; presets 1, 2 and 3 hold A, B and C.
    void SetUp() override {
        FormTVFixture::SetUp();
        services.MessageBox = [this](const std::string& text, int, int) { boxes.push_back(text); };
        std::string list;
        for (char s : std::string("ABCD"))
            list += std::string("http://127.0.0.1:9/") + s + "\r\nStation " + s + "\r\n\r\n";
        WriteData("tvstations.txt", list);
        std::string mems = "1\r\n2\r\n3\r\n";
        for (int k = 4; k <= 20; ++k) mems += "0\r\n";
        // Presets 4 to 20 hold 0, so only the first three name stations.
        WriteData("mems.txt", mems);
    }
    // Station names from index 1 onward, which is the list the tests compare.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (std::size_t s = 1; s < form->Model.Stations().size(); ++s)
            names.push_back(form->Model.Stations()[s].Name);
        return names;
    }
};

TEST_F(LaterStartTest, APlaylistBecomesTheListAndPresetsFollowTheirStationsByAddress) {
    StartProgram();
    // The window is minimized first, so the test can see the later start restoring it.
    ws->Minimize(form->Handle());
    Pump();
    ASSERT_TRUE(ws->IsMinimized(form->Handle()));
    // The new playlist holds C, a new station X, and A; B and D are left out.
    WriteData(
        "new.m3u",
        "#EXTM3U\n#EXTINF:-1,Station C\nhttp://127.0.0.1:9/C\n"
        "#EXTINF:-1,Station X\nhttp://127.0.0.1:9/X\n#EXTINF:-1,Station A\nhttp://127.0.0.1:9/A\n");

    form->AnswerLaterStart((dir / "new.m3u").string());
    Pump();

    EXPECT_FALSE(ws->IsMinimized(form->Handle()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Station C", "Station X", "Station A"}));
    EXPECT_EQ(form->comboStats->Items().Count(), 3);
    // Preset 1 held A, and A is third in the new list.
    EXPECT_EQ(form->Model.Preset(1), 3) << "A moved to 3";
    EXPECT_EQ(form->Model.Preset(2), 2) << "B is gone: the preset keeps its number";
    EXPECT_EQ(form->Model.Preset(3), 1) << "C moved to 1";
    ASSERT_EQ(boxes.size(), 1u);
    // A single message box reports the import.
    EXPECT_NE(boxes[0].find("Imported 3 stations"), std::string::npos) << boxes[0];
    // The moved presets are the user's choice from now on: the close writes them.
    form->Close();
    Pump();
    // The first nine bytes are presets 1 to 3 as CRLF-ended lines, now written as 3, 2 and 1.
    EXPECT_EQ(ReadData("mems.txt").substr(0, 9), "3\r\n2\r\n1\r\n");
}

TEST_F(LaterStartTest, APlaylistThatCannotBeReadChangesNothingAndSaysWhy) {
    StartProgram();
    // The station file before the request, to prove the failed import left it untouched.
    const std::string before = ReadData("tvstations.txt");
    form->AnswerLaterStart((dir / "missing.m3u").string());
    Pump();
    EXPECT_EQ(ReadData("tvstations.txt"), before);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Station A", "Station B", "Station C", "Station D"}));
    EXPECT_EQ(form->Model.Preset(1), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the file that could not be read.
    EXPECT_NE(boxes[0].find("missing.m3u"), std::string::npos) << boxes[0];
}

TEST_F(LaterStartTest, AStartWithoutAPlaylistOnlyBringsTheWindowBack) {
    StartProgram();
    const std::string before = ReadData("tvstations.txt");
    ws->Minimize(form->Handle());
    Pump();
    // An empty argument stands for a later start without a playlist.
    form->AnswerLaterStart("");
    Pump();
    EXPECT_FALSE(ws->IsMinimized(form->Handle()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadData("tvstations.txt"), before);
}

}  // namespace
