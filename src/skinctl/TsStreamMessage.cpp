/*
 * Shows one line of text on the skin's panel face in a native child window that starts hidden.
 * SetMessage stores the text, toggles visibility and raises the window's surface; Paint draws the
 * face, then the centred text; WndProc answers the skin's handled query itself and repaints on
 * skin changes.
 */
#include "skinctl/TsStreamMessage.h"

#include "platform/WindowSystem.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skinctl/OverlayFace.h"

namespace skinctl {

TsStreamMessage::TsStreamMessage(framework::TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    Font().SetName("Tahoma");
    Font().SetSize(9);
    Font().SetStyle(framework::fsBold);
}

void TsStreamMessage::CreateParams(platform::CreateParams& params) {
    TCustomControl::CreateParams(params);
    // Native is set after the base fills in its parameters, so the base cannot clear it.
    params.Native = true;
}

void TsStreamMessage::SetMessage(const std::string& text) {
    // Returns early only when the text is unchanged and visibility already fits it; the same
    // non-empty text while hidden still shows the window.
    if (text == message_ && Visible() == !text.empty()) return;
    message_ = text;
    if (message_.empty()) {
        Hide();
        return;
    }
    Invalidate();
    Show();
    // Above the video panel's window, which libvlc may have brought up meanwhile.
    if (HandleAllocated()) {
        auto& ws = platform::WindowSystem::Current();
        ws.GetBackend().Raise(ws.SurfaceOf(Handle()));
    }
}

void TsStreamMessage::Paint(platform::Canvas& canvas) {
    const framework::ColorRef text = PaintOverlayFace(canvas, Width(), Height(), Section);
    // The text keeps 6 pixels clear of each side.
    platform::Rect r{6, 0, Width() - 6, Height()};
    canvas.SetFont(Font().PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.SetTextColor(text);
    canvas.DrawText(message_, r,
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE |
                        platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX);
}

void TsStreamMessage::WndProc(framework::TMessage& m) {
    if (m.Msg == skin::SkinCommand) {
        const int command = skin::SkinCommandOf(m.WParam);
        if (command == skin::cmdIsHandled) {
            m.Result = 1;  // painted by its own rule, from its section
            return;
        }
        // These skin commands repaint the face, then go on to the base like every other message.
        if (command == skin::cmdNewSkin || command == skin::cmdRefresh ||
            command == skin::cmdRemoveSkin)
            Invalidate();
    }
    TCustomControl::WndProc(m);
}

}  // namespace skinctl
