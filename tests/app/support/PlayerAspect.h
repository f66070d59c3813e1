#pragma once

// The aspect ratio the player's libvlc media player holds, read once the player's own thread has
// carried out every command it was given.

#include <cstdlib>
#include <string>

#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"

namespace apptest {

inline std::string PlayerAspectRatio(playback::TVlcPlayer& player) {
    player.WaitForCommands();
    using Get = char* (*)(playback::LibvlcMediaPlayer*);
    char* text = reinterpret_cast<Get>(playback::Libvlc().libvlc_video_get_aspect_ratio)(
        player.MediaPlayer());
    std::string ratio = text != nullptr ? text : "";
    std::free(text);
    return ratio;
}

}  // namespace apptest
