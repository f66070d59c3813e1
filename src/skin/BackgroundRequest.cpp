/*
 * Lets a control learn what lies behind it. A child fills a BackgroundRequest and
 * AskParentBackground sends it to the parent as the cmdBackgroundRequest skin command. A skinned
 * parent answers through AnswerBackgroundRequest with a colour, its paint cache or "not ready"; a
 * fully transparent one passes the request further up, with X and Y shifted by its own place. A
 * parent that leaves Kind at AnswerNone is made to paint into the request's DC, or is asked for
 * its colour. BackgroundOfRequest turns the answer into the form the painters take.
 */
#include "skin/BackgroundRequest.h"

#include "framework/Controls.h"
#include "platform/Color.h"
#include "platform/Messages.h"
#include "platform/WindowSystem.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"

namespace skin {

namespace {

// A parent that does not know our requests paints itself into the request's DC: the DC is
// moved so that the parent's pixels under the control land on the control's Rect.
template <typename Send>
void PaintParentInto(BackgroundRequest& request, Send send) {
    // Without a DC nothing can be painted, so Kind stays AnswerNone for the caller.
    if (!request.DC) return;
    platform::Canvas& dc = *request.DC;
    const int saved = dc.Save();
    // The shift maps the parent's pixel (X + x, Y + y) onto the control's (x, y). For a control at
    // (10, 20) with Rect (0, 0, 50, 30), the parent's (10, 20) lands at (0, 0), and the clip in
    // parent coordinates is (10, 20, 60, 50).
    dc.OffsetOrigin(-request.X, -request.Y);
    dc.IntersectClip(request.Rect.Offset(request.X, request.Y));
    // Erase goes first so the parent's content lands over its background. Restore then gives the
    // caller back the DC with its old origin and clip.
    send(platform::WM_ERASEBKGND, platform::MakeWParam<platform::WM_ERASEBKGND>(&dc));
    send(platform::WM_PAINT, platform::MakeWParam<platform::WM_PAINT>(&dc));
    dc.Restore(saved);
}

platform::ColorRef DefaultGlobalColor() {
    if (const TsSkinManager* m = SkinGlobals::DefaultManager) return m->Tables().GlobalColor();
    return platform::SystemColor(platform::COLOR_BTNFACE);
}

// The skin's global colour of the manager the control paints with.
platform::ColorRef GlobalColorOf(const TsCommonData& data) {
    if (const TsSkinManager* m = data.SkinManager()) return m->Tables().GlobalColor();
    return DefaultGlobalColor();
}

// The cache as the answer: with WantPaint copied onto the DC, else handed over.
void AnswerWithCache(TsCommonData& data, BackgroundRequest& request) {
    request.Kind = AnswerBitmap;
    // Bitmap points at the cache itself, so the answer holds only while that cache lives.
    request.Bitmap = &*data.PaintCache;
    if (request.WantPaint && request.DC)
        request.DC->BitBlt(
            request.Rect, *data.PaintCache,
            platform::Point{request.X + request.Rect.Left, request.Y + request.Rect.Top});
    // Without WantPaint, X and Y already point into our cache: a control's client area starts
    // at the cache's top-left corner, so there is nothing to add.
}

// A transparent control shows its parent: the request goes one level up, shifted by our place.
void PassToParent(TsCommonData& data, BackgroundRequest& request) {
    // Offsets add up level by level: a child at (5, 5) in a control at (10, 10) asks the next
    // parent about (15, 15).
    framework::TControl* host = data.HostControl;
    if (host && host->Parent()) {
        request.X += host->Left();
        request.Y += host->Top();
        AskParentBackground(request, *host->Parent(), request.WantPaint);
        return;
    }
    // A windowed control without a framework parent still reaches a native parent window through
    // its handle.
    auto* windowed = dynamic_cast<framework::TWinControl*>(host);
    if (windowed && windowed->HandleAllocated() && platform::WindowSystem::HasCurrent()) {
        const platform::WindowHandle parent =
            platform::WindowSystem::Current().GetParent(windowed->Handle());
        if (!platform::IsNull(parent)) {
            AskParentBackground(request, parent, request.WantPaint);
            return;
        }
    }
    request.Kind = AnswerColor;
    request.Color = DefaultGlobalColor();
}

}  // namespace

BackgroundInfo BackgroundOfRequest(const BackgroundRequest& request) {
    BackgroundInfo info;
    info.X = request.X;
    info.Y = request.Y;
    // A ready bitmap filled with KeyColor comes only from AnswerBitmap with a non-null Bitmap.
    // Every other answer, including AnswerColor with a cache attached, gives the resolved colour.
    if (request.Kind == AnswerBitmap && request.Bitmap) {
        info.Bitmap = request.Bitmap;
        info.FillColor = KeyColor;
        info.Ready = true;
    } else {
        info.FillColor = platform::ResolveColor(request.Color);
    }
    return info;
}

void AskParentBackground(BackgroundRequest& request, framework::TControl& parent, bool wantPaint) {
    // Resetting Kind shows afterwards whether the parent handled the command: if it did not, Kind
    // is still AnswerNone.
    request.Kind = AnswerNone;
    request.WantPaint = wantPaint;
    SendSkinCommand(parent, SkinCommandWParam(cmdBackgroundRequest),
                    SkinCommandLParam<cmdBackgroundRequest>(&request));
    if (request.Kind != AnswerNone) return;
    if (wantPaint) {
        auto* windowed = dynamic_cast<framework::TWinControl*>(&parent);
        PaintParentInto(request, [&](unsigned msg, platform::WPARAM wp) {
            if (windowed && windowed->HandleAllocated())
                platform::WindowSystem::Current().SendMessage(windowed->Handle(), msg, wp, 0);
            else
                parent.Perform(msg, wp, 0);
        });
        return;
    }
    request.Kind = AnswerColor;
    const auto answer = static_cast<platform::ColorRef>(
        SendSkinCommand(parent, SkinCommandWParam(cmdGetBgColor), 0));
    // An answer of 0 counts as no answer, and the parent's own Color is used.
    request.Color = answer != 0 ? answer : parent.Color();
}

void AskParentBackground(BackgroundRequest& request, platform::WindowHandle parent,
                         bool wantPaint) {
    request.Kind = AnswerNone;
    request.WantPaint = wantPaint;
    // With no window or no window system nothing can be sent, so the default global colour answers
    // at once.
    if (platform::IsNull(parent) || !platform::WindowSystem::HasCurrent()) {
        request.Kind = AnswerColor;
        request.Color = DefaultGlobalColor();
        return;
    }
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    ws.SendMessage(parent, SkinCommand, SkinCommandWParam(cmdBackgroundRequest),
                   SkinCommandLParam<cmdBackgroundRequest>(&request));
    if (request.Kind != AnswerNone) return;
    if (wantPaint) {
        PaintParentInto(request, [&](unsigned msg, platform::WPARAM wp) {
            ws.SendMessage(parent, msg, wp, 0);
        });
        return;
    }
    request.Kind = AnswerColor;
    const auto answer = static_cast<platform::ColorRef>(
        ws.SendMessage(parent, SkinCommand, SkinCommandWParam(cmdGetBgColor), 0));
    request.Color = answer != 0 ? answer : DefaultGlobalColor();
}

void AnswerBackgroundRequest(TsCommonData& data, BackgroundRequest& request) {
    // A custom colour skips the section, and the host's own colour answers.
    const TsGeneralData* section = data.CustomColor() ? nullptr : data.Section();
    if (!section) {
        request.Kind = AnswerColor;
        request.Color = data.HostControl ? data.HostControl->Color()
                                         : platform::SystemColor(platform::COLOR_BTNFACE);
        return;
    }
    // Only the normal state (Props[0]) decides the answer, whatever state the control is in.
    const TsGenState& normal = section->Props[0];
    const int t = normal.Transparency;
    const bool noCache = !data.PaintCache;
    const bool emptyCache = data.PaintCache && data.PaintCache->Empty();
    if (t <= 0 && normal.GradientPercent == 0 && normal.ImagePercent == 0) {
        request.Kind = AnswerColor;
        // Bitmap still points at any existing cache, but BackgroundOfRequest ignores it for
        // AnswerColor.
        request.Bitmap = noCache ? nullptr : &*data.PaintCache;
        request.Color = data.ControlColor(0);
        if (request.WantPaint && request.DC) request.DC->FillRect(request.Rect, request.Color);
    } else if (t <= 0) {
        // Opaque with a gradient or image: the pixels themselves are needed, so a missing or empty
        // cache gives AnswerNotReady, with Color still set to the global colour.
        request.Color = GlobalColorOf(data);
        if (noCache || emptyCache)
            request.Kind = AnswerNotReady;
        else
            AnswerWithCache(data, request);
    } else if (t >= 100) {
        // Fully transparent: the request moves up, unless the background is not plain and a fresh,
        // non-empty cache exists.
        if ((data.StateFlags & StatePlainBackground) != 0 || noCache || emptyCache ||
            data.PaintCacheStale)
            PassToParent(data, request);
        else
            AnswerWithCache(data, request);
    } else if (noCache) {
        request.Kind = AnswerColor;
        request.Color = KeyColor;
    } else if (emptyCache) {
        // An empty cache marks this control as updating before it answers "not ready".
        data.InUpdate = true;
        request.Kind = AnswerNotReady;
    } else {
        AnswerWithCache(data, request);
    }
}

}  // namespace skin
