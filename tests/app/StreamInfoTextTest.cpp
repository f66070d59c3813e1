// The stream's information as text, row by row: what libvlc told (or did not yet) and the
// model's state, without a window or libvlc.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/form/StreamInfoText.h"
#include "playback/StreamInfo.h"

namespace {

using app::StreamState;
using app::StreamStatus;
using playback::StreamInfo;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Packs four characters the way the fourccs are read back here, the first in the low byte: "h264"
// puts 'h' in bits 0–7 and '4' in bits 24–31. Casting each char through uint8_t keeps a byte above
// 127 from sign-extending into the higher bytes. The array size of 5 counts the terminator, so
// only four-character names compile.
constexpr std::uint32_t Fourcc(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
           std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

// The em dash that StreamInfoRows shows for anything not known; the row tables below compare
// against it.
const std::string Dash = "\u2014";

// Trailing blanks and zero bytes are trimmed, and a zero value gives empty text. Anything else
// that cannot read as characters is shown as 0x and eight lowercase hex digits: a value that is
// all blanks, a byte that is not printable or is above ASCII, or a zero before a later nonzero
// byte.
TEST(StreamInfoTextTest, FourccsReadAsTheirCharacters) {
    const struct {
        std::uint32_t fourcc;
        const char* text;
    } cases[] = {
        {Fourcc("h264"), "h264"},
        {Fourcc("mp4a"), "mp4a"},
        {Fourcc("png "), "png"},  // padded with a blank
        {Fourcc("a52 "), "a52"},
        {Fourcc("s16l"), "s16l"},
        {0x00003234u, "42"},          // padded with zeros
        {Fourcc("a b "), "a b"},      // a blank inside stays
        {0, ""},                      // no track
        {0x20202020u, "0x20202020"},  // nothing but blanks
        {0x0000abcdu, "0x0000abcd"},  // not printable
        {0x6834FF68u, "0x6834ff68"},  // one byte past ASCII
        {0x00340068u, "0x00340068"},  // a zero inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(playback::FourccText(c.fourcc), c.text);
    }
}

// The conversion is rate × 8000: bytes per microsecond × 1 000 000 gives bytes per second, × 8
// gives bits, ÷ 1000 gives kbit/s.
TEST(StreamInfoTextTest, LibvlcsRatesAreBytesPerMicrosecond) {
    // 25 000 bytes a second is 200 kbit/s.
    EXPECT_DOUBLE_EQ(playback::KbpsOfLibvlcRate(0.025f), 0.025f * 8000.0);
    // 0.025f is not exact in binary, so the product is only near 200, not equal to it.
    EXPECT_NEAR(playback::KbpsOfLibvlcRate(0.025f), 200.0, 0.01);
    // A negative rate is reported as zero kbit/s.
    EXPECT_EQ(playback::KbpsOfLibvlcRate(-0.5f), 0.0);
    EXPECT_EQ(playback::KbpsOfLibvlcRate(std::numeric_limits<float>::quiet_NaN()), 0.0);
}

// Each state maps to a fixed phrase. The reason and try count are added only for the states that
// carry them, and a Stalled status with an empty reason drops the colon.
TEST(StreamInfoTextTest, TheStateIsTheModelsInAFewWords) {
    const struct {
        StreamStatus status;
        const char* text;
    } cases[] = {
        {{StreamState::Stopped, 0, 0, ""}, "Stopped"},
        {{StreamState::Opening, 0, 0, ""}, "Opening\u2026"},
        {{StreamState::Buffering, 40, 0, ""}, "Buffering 40 %"},
        {{StreamState::Playing, 100, 0, ""}, "Playing"},
        {{StreamState::Stalled, 0, 0, "No data for 15 s"}, "Stalled: No data for 15 s"},
        {{StreamState::Stalled, 0, 0, ""}, "Stalled"},
        {{StreamState::Reconnecting, 0, 2, "Host not found"},
         "Reconnecting (2)\u2026 Host not found"},
        {{StreamState::Failed, 0, 0, "The stream ended"},
         "Station not available: The stream ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::StreamStateText(c.status), c.text);
    }
}

TEST(StreamInfoTextTest, RowsShowWhatLibvlcToldAndADashForTheRest) {
    StreamInfo full;
    full.Width = 1920;
    full.Height = 1080;
    // 29.97002… is rounded to two decimals in the row.
    full.FrameRate = 30000.0 / 1001.0;
    full.VideoCodec = Fourcc("h264");
    full.AudioCodec = Fourcc("mp4a");
    full.AudioChannels = 2;
    full.AudioRate = 44100;
    full.HasStats = true;
    full.InputKbps = 4512.6;
    // Rates are rounded to whole kbit/s and grouped by thousands with a space, so 4512.6 shows as
    // "4 513".
    full.DemuxKbps = 4480.2;
    full.DisplayedPictures = 1234567;
    full.LostPictures = 12;

    // Only the container spoke yet: no statistics, no sound described.
    StreamInfo early;
    early.Width = 320;
    early.Height = 240;
    early.FrameRate = 10;
    // The padding blank is trimmed, so the Video row reads "png".
    early.VideoCodec = Fourcc("png ");

    // Statistics of a stream that sends nothing: a real zero, not a dash.
    StreamInfo idle;
    // With HasStats set, zero rates and zero picture counts are real values and print as numbers.
    // Without it, as in early, those rows are dashes.
    idle.HasStats = true;
    idle.AudioCodec = Fourcc("mpga");
    idle.AudioRate = 48000;

    const StreamStatus playing{StreamState::Playing, 100, 0, ""};
    const struct {
        const char* what;
        StreamStatus status;
        const StreamInfo* info;
        // A buffer level shows only in the full case. Both 40 without statistics and -1 give a
        // dash.
        float buffered;
        Rows rows;
    } cases[] = {
        {"everything known",
         playing,
         &full,
         100.0f,
         {{"State", "Playing"},
          {"Resolution", "1920\u00d71080"},
          {"Frame rate", "29.97 fps"},
          {"Video", "h264"},
          {"Audio", "mp4a, 2 ch, 44.1 kHz"},
          {"Input", "4 513 kbit/s"},
          {"Demux", "4 480 kbit/s"},
          {"Pictures", "1 234 567 shown, 12 lost"},
          {"Buffer", "100 %"}}},
        {"nothing asked yet",
         {StreamState::Opening, 0, 0, ""},
         nullptr,
         0.0f,
         {{"State", "Opening\u2026"},
          {"Resolution", Dash},
          {"Frame rate", Dash},
          {"Video", Dash},
          {"Audio", Dash},
          {"Input", Dash},
          {"Demux", Dash},
          {"Pictures", Dash},
          {"Buffer", Dash}}},
        {"the container only",
         {StreamState::Buffering, 40, 0, ""},
         &early,
         40.0f,
         {{"State", "Buffering 40 %"},
          {"Resolution", "320\u00d7240"},
          {"Frame rate", "10 fps"},
          {"Video", "png"},
          {"Audio", Dash},
          {"Input", Dash},
          {"Demux", Dash},
          {"Pictures", Dash},
          {"Buffer", Dash}}},
        {"a stream that sends nothing",
         {StreamState::Stalled, 0, 0, "No data for 15 s"},
         &idle,
         -1.0f,
         {{"State", "Stalled: No data for 15 s"},
          {"Resolution", Dash},
          {"Frame rate", Dash},
          {"Video", Dash},
          {"Audio", "mpga, 48 kHz"},
          {"Input", "0 kbit/s"},
          {"Demux", "0 kbit/s"},
          {"Pictures", "0 shown, 0 lost"},
          {"Buffer", Dash}}},
    };
    // Whole vectors are compared, so the order of the rows and their labels are checked along with
    // the values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::StreamInfoRows(c.status, c.info, c.buffered), c.rows);
    }
}

// libvlc's later answers about a stream may lack what its container told at first (the frame
// rate, once the decoder describes the track); they keep it. An answer about another stream
// keeps nothing of the last one.
TEST(StreamInfoTextTest, LaterAnswersKeepWhatTheSameStreamToldEarlier) {
    // Two separate ints give two distinct addresses, so the two StreamInfo values name different
    // Media.
    int media = 0, other = 0;
    const auto* a = reinterpret_cast<const playback::LibvlcMedia*>(&media);
    const auto* b = reinterpret_cast<const playback::LibvlcMedia*>(&other);
    StreamInfo earlier;
    earlier.Media = a;
    earlier.Width = 320;
    earlier.Height = 240;
    earlier.FrameRate = 10;
    earlier.VideoCodec = Fourcc("MPNG");
    earlier.AudioCodec = Fourcc("s16l");
    earlier.AudioChannels = 1;
    earlier.AudioRate = 8000;
    earlier.HasStats = true;
    earlier.DisplayedPictures = 5;

    // The fields left at their defaults here are the ones KeepEarlierFacts fills from earlier when
    // both name the same Media.
    StreamInfo decoded;  // the decoder's description: no frame rate, a new size
    decoded.Media = a;
    decoded.Width = 640;
    decoded.Height = 480;
    decoded.VideoCodec = Fourcc("MPNG");
    decoded.HasStats = true;
    decoded.DisplayedPictures = 15;
    StreamInfo kept = decoded;
    // Merges in place: kept's own nonzero facts stay, and its missing ones come from earlier.
    playback::KeepEarlierFacts(kept, earlier);
    EXPECT_EQ(kept.FrameRate, 10.0);
    EXPECT_EQ(kept.Width, 640u) << "what is told now wins";
    EXPECT_EQ(kept.Height, 480u);
    EXPECT_EQ(kept.AudioCodec, Fourcc("s16l"));
    EXPECT_EQ(kept.AudioRate, 8000u);
    EXPECT_EQ(kept.DisplayedPictures, 15) << "the statistics are always the latest";

    // Same facts but another Media: the comparison below expects decoded unchanged apart from
    // Media, so no frame rate or audio is carried over.
    StreamInfo another = decoded;
    another.Media = b;
    playback::KeepEarlierFacts(another, earlier);
    EXPECT_EQ(another, [&] {
        StreamInfo expected = decoded;
        expected.Media = b;
        return expected;
    }());
}

// What a broken stream may make libvlc report is never shown as a number.
TEST(StreamInfoTextTest, ValuesOutOfReasonAreDashes) {
    // Each field is out of reason in its own way: a width without a height, an infinite frame
    // rate, a NaN rate, a rate of 1e30 and a NaN buffer level.
    StreamInfo odd;
    odd.Width = 640;  // no height
    odd.FrameRate = std::numeric_limits<double>::infinity();
    odd.HasStats = true;
    odd.InputKbps = std::numeric_limits<double>::quiet_NaN();
    odd.DemuxKbps = 1e30;
    // std::nanf("") gives a quiet NaN for the buffer level.
    const Rows rows = app::StreamInfoRows({StreamState::Playing, 0, 0, ""}, &odd, std::nanf(""));
    for (const char* name : {"Resolution", "Frame rate", "Input", "Demux", "Buffer"}) {
        SCOPED_TRACE(name);
        // Rows are found by label, so this check does not depend on where each row sits.
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->second, Dash);
    }
}

}  // namespace
