#pragma once

// The stream's information as the panel over the video shows it (Ctrl+I): the model's state,
// then what libvlc tells of the stream, a row a fact, "—" for what it does not tell yet.

#include <string>
#include <utility>
#include <vector>

#include "app/stations/StreamState.h"
#include "playback/StreamInfo.h"

namespace app {

// The title over the rows.
inline constexpr const char* StreamInfoTitle = "Stream information";
// What a value libvlc has not told shows.
inline constexpr const char* UnknownValue = "\u2014";

// The state as a word or two: "Playing", "Buffering 40 %", "Stalled: No data for 15 s".
std::string StreamStateText(const StreamStatus& status);

// The rows, name and value. `info` null: nothing is known of the stream (none plays, or no
// answer came yet). `buffered`: libvlc's last buffer fill in percent, below 0 when unknown.
std::vector<std::pair<std::string, std::string>> StreamInfoRows(const StreamStatus& status,
                                                                const playback::StreamInfo* info,
                                                                float buffered);

}  // namespace app
