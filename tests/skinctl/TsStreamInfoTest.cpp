// The stream's information table as the screen shows it, without a skin: the overlay's dark
// face, the title on the first line, then each row's name in its column and its value beside
// it, one line each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Forms.h"
#include "framework/support/HeadlessApp.h"
#include "skinctl/TsStreamInfo.h"

namespace {

using skinctl::TsStreamInfo;

class TsStreamInfoTest : public testsupport::HeadlessApp {
protected:
    TsStreamInfo* info = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        auto* form = new framework::TForm(app.get());
        form->SetBounds(0, 0, 400, 300);
        info = new TsStreamInfo(form);
        info->SetParent(form);
        form->Show();
        Pump();
    }

    // Whether any pixel of the box (client coordinates) is light in `screen`: text on the dark
    // face.
    bool Inked(const platform::Bitmap32& screen, int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const platform::Point p = ScreenOf(*info, x, y);
                if (((screen.GetPixel(p.X, p.Y) >> 8) & 0xFF) > 0x80) return true;
            }
        return false;
    }
};

TEST_F(TsStreamInfoTest, EachRowHasItsNameAndValueOnItsOwnLine) {
    EXPECT_FALSE(info->Visible()) << "hidden until it has a title";
    info->SetRows({{"State", "Playing"}, {"Video", ""}, {"", "h264"}});
    info->SetBounds(8, 8, TsStreamInfo::PreferredWidth, info->PreferredHeight());
    info->SetMessage("Stream information");
    Pump();
    ASSERT_TRUE(info->Visible());
    EXPECT_EQ(info->PreferredHeight(), 2 * TsStreamInfo::Padding + 4 * TsStreamInfo::LineHeight);

    const int names = TsStreamInfo::Padding + 2;
    const int values = names + TsStreamInfo::LabelWidth;
    const int right = info->Width() - TsStreamInfo::Padding;
    auto line = [](int k) { return TsStreamInfo::Padding + k * TsStreamInfo::LineHeight; };
    const struct {
        const char* what;
        int line;
        bool name, value;
    } cases[] = {
        {"the title", 0, true, true},  // long enough to reach past the names' column
        {"a name and a value", 1, true, true},
        {"a name only", 2, true, false},
        {"a value only", 3, false, true},
    };
    const platform::Bitmap32 screen = backend->Screenshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int top = line(c.line) + 1, bottom = line(c.line + 1) - 1;
        EXPECT_EQ(Inked(screen, names, top, values - 4, bottom), c.name);
        EXPECT_EQ(Inked(screen, values, top, right, bottom), c.value);
    }
    // Nothing but the face between the text and the frame.
    EXPECT_FALSE(Inked(screen, 2, line(4), right, info->Height() - 2));

    info->SetMessage("");
    Pump();
    EXPECT_FALSE(info->Visible()) << "an empty title hides it";
}

}  // namespace
