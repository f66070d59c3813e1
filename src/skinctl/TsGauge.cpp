/*
 * Draws a progress gauge in five kinds (text, horizontal bar, vertical bar, pie, needle), either
 * skinned or with plain canvas calls. The setters keep progress within MinValue..MaxValue and
 * repaint. Percent and FillLength turn the value into a fill length that both paint paths share.
 * Under a skin, ComposeSkinned builds the face from the section background, a cached bar fill and
 * an animated sweep light, and stores it in the skin data's paint cache. A timer drives the sweep
 * only when the control is loaded, animated, skinned and not paused; it pauses while the parent
 * window is off screen and resumes through screenWait_.
 */
#include "skinctl/TsGauge.h"

#include <algorithm>
#include <cmath>

#include "framework/ColorIdents.h"
#include "framework/Forms.h"
#include "framework/PropertyTable.h"
#include "skin/CommonData.h"
#include "skin/EmbeddedResources.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"
#include "skin/PaintTexture.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinImages.h"
#include "skin/SkinManager.h"
#include "skinctl/GaugeBar.h"
#include "skinctl/SkinnedFace.h"

namespace skinctl {

using framework::IdentMap;
using framework::PropertyTable;

namespace {
const IdentMap& KindIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"});
    return m;
}
const IdentMap& BorderIdents() {
    static const IdentMap m = IdentMap::Sequence({"bsNone", "bsSingle"});
    return m;
}
// Builds the message thrown when MinValue or MaxValue is set outside the allowed range.
std::string RangeError(long long low, long long high) {
    return "Value must be between " + std::to_string(low) + " and " + std::to_string(high);
}
}  // namespace

TsGauge::TsGauge(framework::TComponent* owner)
    : TGraphicControl(owner),
      skinData_(std::make_unique<skin::TsCommonData>(this, skin::KindGauge)),
      timer_(std::make_unique<framework::TTimer>(nullptr)) {
    SetBounds(0, 0, 120, 30);
    SetControlStyle(ControlStyle() | framework::csOpaque);
    skinData_->DefaultSection();
    // Off until the description is read; then on while animated under a skin.
    timer_->SetEnabled(false);
    timer_->SetInterval(SweepLight::TickMs);
    timer_->SetOnTimer([this](framework::TObject*) { SweepTick(); });
    // A gauge made in code, not read from a description, counts as loaded at once.
    if (!owner || !owner->Loading()) loaded_ = true;
}

// Stopped first, so no tick reaches a gauge being destroyed.
TsGauge::~TsGauge() { timer_->SetEnabled(false); }

void TsGauge::Loaded() {
    TGraphicControl::Loaded();
    loaded_ = true;
    skinData_->DefaultSection();
    UpdateTimer();
}

bool TsGauge::IsSkinned() const { return skinData_->IsSkinned(); }

// All four conditions must hold. Every change to one of them (Loaded, SetAnimated, a skin command,
// pause or resume) calls this to recompute.
void TsGauge::UpdateTimer() { timer_->SetEnabled(loaded_ && animated_ && IsSkinned() && !paused_); }

platform::WindowHandle TsGauge::ParentWindow() const {
    framework::TWinControl* parent = Parent();
    return parent && parent->HandleAllocated() ? parent->Handle() : platform::WindowHandle{};
}

// Nobody sees the sweep while the window is minimised or hidden: its timer stops (no wake-ups
// at all), and the light leaves the bar, so the window shows none when it comes back.
void TsGauge::PauseOffScreen() {
    paused_ = true;
    UpdateTimer();
    // Resetting the sweep makes it restart from the beginning, and marking the cache stale drops
    // the light from the next face.
    sweep_ = SweepLight{};
    skinData_->PaintCacheStale = true;
    screenWait_.Start([this] { return ParentWindow(); }, [this] { ResumeOnScreen(); });
}

// Back on the screen the sweep starts from its beginning, with the next tick.
void TsGauge::ResumeOnScreen() {
    paused_ = false;
    UpdateTimer();
}

void TsGauge::SetAnimated(bool v) {
    animated_ = v;
    // While loading, only the flag is stored; Loaded starts the timer.
    if (!loaded_ || Loading()) return;
    DropFill();
    UpdateTimer();
    // Turning animation off repaints at once, so no frozen light is left on the bar.
    if (!v) Invalidate();
}

void TsGauge::SetProgressSkin(const std::string& s) {
    progressSkin_ = s;
    DropFill();
    Invalidate();
}

// The fill and the light both come from the bar's section: a change drops both.
void TsGauge::DropFill() {
    fill_.reset();
    light_ = {};
}

void TsGauge::Refresh() {
    skinData_->PaintCacheStale = true;
    Repaint();
}

const PropertyTable& TsGauge::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(framework::TGraphicControl::ClassProperties());
        t.Enum("Kind", &TsGauge::Kind, &TsGauge::SetKind, TsGaugeKind::gkHorizontalBar,
               KindIdents());
        t.Int("MinValue", &TsGauge::MinValue, &TsGauge::SetMinValue, 0);
        t.Int("MaxValue", &TsGauge::MaxValue, &TsGauge::SetMaxValue, 100);
        t.Int("Progress", &TsGauge::Progress, &TsGauge::SetProgress, 47);
        t.Bool("CalcPercents", &TsGauge::CalcPercents, &TsGauge::SetCalcPercents, true);
        t.Bool("ShowText", &TsGauge::ShowText, &TsGauge::SetShowText, true);
        t.String("Suffix", &TsGauge::Suffix, &TsGauge::SetSuffix, std::string("%"));
        t.Bool("Animated", &TsGauge::Animated, &TsGauge::SetAnimated, true);
        t.Enum("BorderStyle", &TsGauge::BorderStyle, &TsGauge::SetBorderStyle,
               TsGaugeBorder::bsSingle, BorderIdents());
        // Stored always: the constructor sets it, so a description must say it.
        t.Int("ForeColor", &TsGauge::ForeColor, &TsGauge::SetForeColor, std::nullopt,
              framework::ColorIdents());
        t.Int("BackColor", &TsGauge::BackColor, &TsGauge::SetBackColor,
              std::int64_t(framework::clWhite), framework::ColorIdents());
        t.String("ProgressSkin", &TsGauge::ProgressSkin, &TsGauge::SetProgressSkin);
        t.Event("OnChange", &TsGauge::OnChange);
        t.Event("OnPaintText", &TsGauge::OnPaintText);
        return t;
    }();
    return table;
}
const PropertyTable& TsGauge::Properties() const { return ClassProperties(); }

void TsGauge::SetKind(TsGaugeKind kind) {
    kind_ = kind;
    Invalidate();
}

void TsGauge::SetMinValue(int value) {
    if (value == min_) return;
    // While loading, a minimum above the maximum is accepted, because the two may arrive in either
    // order.
    if (value > max_ && !Loading())
        throw framework::Exception(RangeError(-2147483647LL, (long long)max_ - 1));
    min_ = value;
    // Progress is raised along with the new minimum, so it never stays below it.
    if (progress_ < min_) progress_ = min_;
    Invalidate();
}

void TsGauge::SetMaxValue(int value) {
    if (value == max_) return;
    if (value < min_ && !Loading())
        throw framework::Exception(RangeError((long long)min_ + 1, 2147483647LL));
    max_ = value;
    if (progress_ > max_) progress_ = max_;
    Invalidate();
}

void TsGauge::SetProgress(int value) {
    // A description may hold MinValue above MaxValue: the value then sits at MinValue.
    value = min_ > max_ ? min_ : std::clamp(value, min_, max_);
    if (value == progress_) return;
    int before = Percent();
    progress_ = value;
    // Repaints only when the shown percent changes. For example, in a range 0..1000, moving from
    // 10 to 11 stays at 1% and skips the repaint. OnChange still fires for any change of the
    // value.
    if (Percent() != before) Refresh();
    OnChange(this);
}

void TsGauge::SetCalcPercents(bool v) {
    calcPercents_ = v;
    Invalidate();
}
void TsGauge::SetShowText(bool v) {
    showText_ = v;
    Invalidate();
}
void TsGauge::SetSuffix(const std::string& s) {
    suffix_ = s;
    Invalidate();
}
void TsGauge::SetBorderStyle(TsGaugeBorder b) {
    border_ = b;
    Invalidate();
}
void TsGauge::SetForeColor(framework::ColorRef c) {
    foreColor_ = c;
    Invalidate();
}
void TsGauge::SetBackColor(framework::ColorRef c) {
    backColor_ = c;
    Invalidate();
}

int TsGauge::Percent() const {
    if (max_ <= min_) return 0;  // an empty range, or a reversed one read from a description
    // Computed in 64 bits, so ranges near the int limits do not overflow. For example, min 0, max
    // 200 and progress 50 give 25.
    return int((static_cast<long long>(progress_) - min_) * 100 /
               (static_cast<long long>(max_) - min_));
}

int TsGauge::FillLength(int length) const {
    // For example, length 120 at 47% gives trunc(56.4) = 56. The min keeps the result within
    // length.
    return std::min(length, int(std::trunc(length * Percent() * 0.01)));
}

std::string TsGauge::Text() {
    std::string text = std::to_string(calcPercents_ ? Percent() : progress_) + suffix_;
    // The handler may rewrite the text before it is drawn.
    OnPaintText(this, text);
    return text;
}

// --- the skinned gauge --------------------------------------------------------------------------

void TsGauge::Paint(platform::Canvas& canvas) {
    if (!IsSkinned()) {
        PaintPlain(canvas);
        return;
    }
    // While the parent has nothing to show yet there is nothing to paint: it asks again.
    if (!ComposeSkinned()) return;
    ShowFace(canvas, *skinData_->PaintCache);
}

bool TsGauge::ComposeSkinned() {
    const std::optional<skin::BackgroundInfo> background = BackgroundBehind(*this, *skinData_);
    if (!background) return false;
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const skin::TsGeneralData& section = *skinData_->Section();
    platform::Bitmap32 face = skin::NewFace(Width(), Height());
    const bool bar = kind_ == TsGaugeKind::gkHorizontalBar || Vertical();
    // The section's ReservedBoolean decides which path paints the bar. When it is set and the kind
    // is a bar, the section background is painted with the key colour, the bar goes over it and
    // the border goes on top. Otherwise the usual control background is painted and the bar goes
    // over it.
    if (section.ReservedBoolean && bar) {
        skin::PaintSectionBackground(tables, skinData_->SectionIndex, *background, skin::KeyColor,
                                     -1, skinData_->NormalTexture, face, platform::Point{0, 0},
                                     face.LogicalBounds(), 0);
        PaintSkinnedBar(face);
        if (tables.ValidMask(skinData_->BorderMask))
            skin::PaintBorderMask(face, face.LogicalBounds(), 0, tables, skinData_->BorderMask,
                                  *background);
    } else {
        skin::PaintControlBackground(ControlSkinOf(*skinData_), *background, 0, face,
                                     platform::Point{0, 0}, face.LogicalBounds());
        if (bar) PaintSkinnedBar(face);
    }
    if (showText_) PaintSkinnedText(face);
    // Paint shows this cached face, which is rebuilt on every skinned paint.
    skinData_->PaintCache = std::move(face);
    skinData_->PaintCacheStale = false;
    return true;
}

void TsGauge::PaintSkinnedBar(platform::Bitmap32& face) {
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const int length = Vertical() ? Height() : Width();
    const int thickness = Vertical() ? Width() : Height();
    const int filled = FillLength(length);
    std::string name = progressSkin_;
    // A named ProgressSkin overrides the default. Otherwise a still vertical bar uses PROGRESSV,
    // and every other bar uses PROGRESSH.
    if (name.empty()) name = Vertical() && !animated_ ? "PROGRESSV" : "PROGRESSH";
    int section = tables.FindSection(name);
    // A still vertical bar is painted directly at its standing size and is not cached.
    if (Vertical() && !animated_ && section >= 0) {
        // Painted standing, anchored at the bottom.
        const platform::Bitmap32 fill = PaintBarFill(tables, section, thickness, filled);
        skin::CopyPixels(face, 0, Height() - filled, fill, fill.Bounds());
        return;
    }
    // Any other missing section falls back to PROGRESSH, drawn lying down and then turned up for
    // vertical bars.
    if (section < 0) section = tables.FindSection("PROGRESSH");
    if (section < 0 || filled <= 0) return;
    // The fill is cached and repainted only when its size changes or DropFill clears it.
    if (!fill_ || fill_->Width() != filled || fill_->Height() != thickness)
        fill_ = PaintBarFill(tables, section, filled, thickness);
    // A copy is taken, so laying the moving light never marks the cached fill.
    platform::Bitmap32 lying = *fill_;
    if (animated_) {
        // The light is rebuilt when the thickness changes or DropFill empties it.
        if (light_.Height() != thickness) light_ = SweepLightFor(section, thickness);
        if (!light_.Empty()) LayLight(lying, light_, sweep_.Position());
    }
    if (Vertical())
        skin::CopyPixels(face, 0, Height() - filled, TurnUp(lying),
                         platform::Rect{0, 0, thickness, filled});
    else
        skin::CopyPixels(face, 0, 0, lying, lying.Bounds());
}

platform::Bitmap32 TsGauge::SweepLightFor(int barSection, int thickness) const {
    const auto resource = skin::FindEmbeddedResource("VLGL");
    // Without the embedded light image, the light stays empty and no sweep is drawn.
    if (resource.empty()) return {};
    platform::Bitmap32 light = LightForThickness(skin::DecodePng(resource), thickness);
    // A bar with a light shape of its own ("LRGN") shapes the light, unless the gauge paints
    // its own look.
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const int shape =
        tables.FindMask(barSection, tables.Sections[std::size_t(barSection)].Name, "LRGN");
    if (tables.ValidMask(shape) && !skinData_->Section()->ReservedBoolean) {
        const skin::TsMaskData& mask = tables.Masks[std::size_t(shape)];
        // Only the first state's rectangle of the mask image is used to shape the light.
        const platform::Rect first = platform::Rect::FromSize(
            mask.R.Left, mask.R.Top, tables.MaskStateWidth(shape), tables.MaskStateHeight(shape));
        MaskLight(light, skin::MaskImage(tables, mask), first);
    }
    return light;
}

void TsGauge::PaintSkinnedText(platform::Bitmap32& face) {
    platform::Canvas canvas(face);
    canvas.SetFont(Font().PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // The text uses the normal state's first font colour from the gauge's section.
    canvas.SetTextColor(skinData_->Section()->Props[0].FontColor[0]);
    platform::Rect r = face.LogicalBounds();
    canvas.DrawText(Text(), r,
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE |
                        platform::DT_NOPREFIX);
}

void TsGauge::SweepTick() {
    if (!IsSkinned()) {
        timer_->SetEnabled(false);  // the sweep belongs to the skin
        return;
    }
    // When the parent window is off screen, the timer stops until screenWait_ reports it back.
    if (!IsOnScreen(ParentWindow())) {
        PauseOffScreen();
        return;
    }
    const bool shown = Visible() && progress_ > 0 && Parent() && Parent()->Showing();
    // Repaints only when the sweep reports that its position changed. Ticks while the gauge is
    // hidden or at zero progress pass false for shown.
    if (sweep_.Tick(Vertical() ? Height() : Width(), shown)) Refresh();
}

void TsGauge::WndProc(framework::TMessage& m) {
    // Ordinary messages reach both the skin data and the base class. Skin commands are handled
    // only here.
    if (m.Msg != skin::SkinCommand) {
        skinData_->CommonMessage(m);
        TGraphicControl::WndProc(m);
        return;
    }
    const int command = skin::SkinCommandOf(m.WParam);
    skinData_->CommonMessage(m);
    switch (command) {
        case skin::cmdNewSkin:
            // A new skin brings new sections, so the cached fill and light are rebuilt, and the
            // timer may now start.
            DropFill();
            UpdateTimer();
            break;
        case skin::cmdRemoveSkin:
            // The sweep belongs to the skin, so it stops when the skin is removed.
            timer_->SetEnabled(false);
            DropFill();
            Invalidate();
            break;
        case skin::cmdRefresh:
            DropFill();
            Invalidate();
            UpdateTimer();
            break;
        case skin::cmdClearCache: DropFill(); break;
        default: break;
    }
}

// --- the plain gauge ----------------------------------------------------------------------------

void TsGauge::PaintPlain(platform::Canvas& canvas) {
    platform::Rect r{0, 0, Width(), Height()};
    if (border_ == TsGaugeBorder::bsSingle) {
        canvas.FrameRect(r, framework::clBlack);
        r = r.Inflate(-1, -1);
    }
    canvas.FillRect(r, backColor_);
    switch (kind_) {
        case TsGaugeKind::gkHorizontalBar:
            canvas.FillRect(platform::Rect{r.Left, r.Top, r.Left + FillLength(r.Width()), r.Bottom},
                            foreColor_);
            break;
        case TsGaugeKind::gkVerticalBar:
            canvas.FillRect(
                platform::Rect{r.Left, r.Bottom - FillLength(r.Height()), r.Right, r.Bottom},
                foreColor_);
            break;
        case TsGaugeKind::gkPie:
        case TsGaugeKind::gkNeedle: {
            // A full turn is 100%. The end point lies 100 pixels from the centre, measured
            // clockwise from the top. For example, 25% gives angle π/2 and end = (c.X+100, c.Y).
            double angle = 3.14159265358979 * 2 * Percent() / 100.0;
            platform::Point c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
            platform::Point start{c.X, r.Top};
            platform::Point end{c.X + int(std::lround(100 * std::sin(angle))),
                                c.Y - int(std::lround(100 * std::cos(angle)))};
            // The needle kind is drawn the same way as the pie here. At 0% only the ellipse is
            // drawn, with no wedge.
            canvas.Ellipse(r, foreColor_, backColor_);
            if (Percent() > 0) canvas.Pie(r, end, start, foreColor_, foreColor_);
            break;
        }
        case TsGaugeKind::gkText: break;
    }
    if (!showText_) return;
    // White text on a black layer, combined by inverting: it reads over both parts of the bar.
    platform::Bitmap32 layer =
        platform::Bitmap32::ForLogicalSize(Width(), Height(), canvas.Scale());
    platform::Canvas text(layer);
    text.SetFont(canvas.Font());
    text.SetBkMode(platform::BackgroundMode::Transparent);
    text.SetTextColor(framework::clWhite);
    platform::Rect tr = r;
    text.DrawText(Text(), tr,
                  platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE |
                      platform::DT_NOPREFIX);
    for (int y = 0; y < layer.Height(); ++y)
        for (platform::Pixel* p = layer.ScanLine(y); p < layer.ScanLine(y) + layer.Width(); ++p)
            *p &= 0x00FFFFFFu;  // the inversion must not touch the alpha byte
    // Inverting with XOR leaves pixels under black unchanged and inverts those under the white
    // text, so the text reads over both the fill and the background.
    canvas.BitBlt(platform::Rect{0, 0, Width(), Height()}, layer, platform::Point{0, 0},
                  platform::RasterOp::SrcInvert);
}

}  // namespace skinctl
