#pragma once

// A window of the video area that one more libvlc player draws into: a real native child
// window of the video panel, as large as the panel (which keeps it so), black, and hidden until its player's picture is the
// one to see. libvlc draws into it from its own threads whether it shows or not; an unmapped
// window just keeps nothing of it.

#include <cstdint>

#include "framework/Panel.h"

namespace playback {

class TVideoScreen : public framework::TCustomPanel {
public:
    // Made hidden, over the whole of `area`.
    explicit TVideoScreen(framework::TWinControl* area);

    std::string ClassName() const override { return "TVideoScreen"; }

    // The X window libvlc is to draw into; makes the window when it does not exist yet.
    std::uint64_t NativeWindow();

protected:
    void CreateParams(platform::CreateParams& params) override;
};

}  // namespace playback
