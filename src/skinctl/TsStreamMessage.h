#pragma once

#include <string>

#include "framework/Controls.h"

namespace skinctl {

// A line of text about the stream, laid over the video: the skin's panel look behind it and the
// panel's text colour. libvlc draws into a window of its own inside the video panel, above
// anything composited there, so the message is a native window of its own, a sibling of the
// video panel stacked above it. Hidden while it has nothing to say.
class TsStreamMessage : public framework::TCustomControl {
public:
    // The section whose face and text colour the message takes.
    static constexpr const char* Section = "PANEL";

    explicit TsStreamMessage(framework::TComponent* owner);
    std::string ClassName() const override { return "TsStreamMessage"; }

    const std::string& Message() const { return message_; }
    // Shows the text, above whatever lies under it; an empty text hides the message.
    void SetMessage(const std::string& text);

    void Paint(platform::Canvas& canvas) override;
    void WndProc(framework::TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;

private:
    std::string message_;
};

}  // namespace skinctl
