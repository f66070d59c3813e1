/*
 * Turns the model's stream status and libvlc's stream facts into the name and value rows of the
 * information panel. Each small helper formats one fact and returns an empty string when that fact
 * is missing, invalid or out of range. StreamInfoRows then swaps each empty value for UnknownValue
 * through KnownOr. The rate, picture and buffer rows are filled only when `info` is given and
 * carries statistics.
 */
#include "app/form/StreamInfoText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/stations/NumberText.h"
#include "app/stations/StreamTexts.h"
#include "os/Translation.h"

namespace app {

namespace {

// A number with at most `decimals` places, the zeros at the end left out: 25, 29.97, 12.5.
std::string Decimal(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Zeros are trimmed only when a point exists, so "%.0f" output such as "100" keeps its zeros;
    // 25.00 with two places becomes "25." and then "25".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

std::string KnownOr(const std::string& value) { return value.empty() ? UnknownValue : value; }

std::string Resolution(const playback::StreamInfo& info) {
    // A zero in either dimension means the size is not known yet, so no row value is made.
    if (info.Width == 0 || info.Height == 0) return {};
    return std::to_string(info.Width) + "\u00d7" + std::to_string(info.Height);
}

std::string FrameRate(const playback::StreamInfo& info) {
    // The negated test also rejects NaN, which fails every comparison, and isfinite rejects
    // infinity.
    if (!(info.FrameRate > 0.0) || !std::isfinite(info.FrameRate)) return {};
    return Decimal(info.FrameRate, 2) + " fps";
}

// "mp4a, 2 ch, 48 kHz", with what is known of it.
std::string Audio(const playback::StreamInfo& info) {
    std::string text = playback::FourccText(info.AudioCodec);
    if (text.empty()) return {};
    if (info.AudioChannels > 0) text += ", " + std::to_string(info.AudioChannels) + " ch";
    // Hertz become kilohertz with one place: 44100 gives "44.1", and 48000 gives "48.0", trimmed
    // to "48".
    if (info.AudioRate > 0) text += ", " + Decimal(info.AudioRate / 1000.0, 1) + " kHz";
    return text;
}

// A rate past any network's (or not a number) is no reading.
std::string Rate(double kbps) {
    // The negated range test lets a NaN reading fail as well.
    if (!(kbps >= 0.0 && kbps < 1e9)) return {};
    return GroupedDigits(std::llround(kbps)) + " kbit/s";
}

}  // namespace

std::string StreamStateText(const StreamStatus& status) {
    switch (status.State) {
        case StreamState::Stopped: return os::Tr("Stopped");
        case StreamState::Playing: return os::Tr("Playing");
        case StreamState::Stalled:
            return status.Reason.empty() ? os::Tr("Stalled")
                                         : os::Fill(os::Tr("Stalled: %1"), {status.Reason});
        // Any other state, such as buffering, uses the overlay's wording.
        default: return StreamTexts::OverlayText(status);
    }
}

std::vector<std::pair<std::string, std::string>> StreamInfoRows(const StreamStatus& status,
                                                                const playback::StreamInfo* info,
                                                                float buffered) {
    // With `info` null, the helpers read a default-constructed StreamInfo, and every row but the
    // state shows UnknownValue.
    const playback::StreamInfo none;
    const playback::StreamInfo& i = info != nullptr ? *info : none;
    const bool stats = info != nullptr && i.HasStats;
    std::string pictures;
    if (stats)
        pictures = os::Fill(os::Tr("%1 shown, %2 lost"),
                            {GroupedDigits(i.DisplayedPictures), GroupedDigits(i.LostPictures)});
    std::string buffer;
    // A negative or non-finite fill stays unknown; otherwise the fill is capped at 100 and shown
    // without decimals.
    if (stats && buffered >= 0.0f && std::isfinite(buffered))
        buffer = Decimal(std::min(double(buffered), 100.0), 0) + " %";
    return {
        {os::Tr("State"), StreamStateText(status)},
        {os::Tr("Resolution"), KnownOr(Resolution(i))},
        {os::Tr("Frame rate"), KnownOr(FrameRate(i))},
        {os::Tr("Video"), KnownOr(playback::FourccText(i.VideoCodec))},
        {os::Tr("Audio"), KnownOr(Audio(i))},
        {os::Tr("Input"), KnownOr(stats ? Rate(i.InputKbps) : std::string())},
        {os::Tr("Demux"), KnownOr(stats ? Rate(i.DemuxKbps) : std::string())},
        {os::Tr("Pictures"), KnownOr(pictures)},
        {os::Tr("Buffer"), KnownOr(buffer)},
    };
}

}  // namespace app
