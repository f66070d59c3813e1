#include "skinctl/TsGauge.h"

#include <algorithm>
#include <cmath>

#include "framework/ColorIdents.h"
#include "framework/PropertyTable.h"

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
std::string RangeError(long long low, long long high) {
    return "Value must be between " + std::to_string(low) + " and " + std::to_string(high);
}
}  // namespace

TsGauge::TsGauge(framework::TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 120, 30);
    SetControlStyle(ControlStyle() | framework::csOpaque);
}

const PropertyTable& TsGauge::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(framework::TGraphicControl::ClassProperties());
        t.Enum("Kind", &TsGauge::Kind, &TsGauge::SetKind, TsGaugeKind::gkHorizontalBar, KindIdents());
        t.Int("MinValue", &TsGauge::MinValue, &TsGauge::SetMinValue, 0);
        t.Int("MaxValue", &TsGauge::MaxValue, &TsGauge::SetMaxValue, 100);
        t.Int("Progress", &TsGauge::Progress, &TsGauge::SetProgress, 47);
        t.Bool("CalcPercents", &TsGauge::CalcPercents, &TsGauge::SetCalcPercents, true);
        t.Bool("ShowText", &TsGauge::ShowText, &TsGauge::SetShowText, true);
        t.String("Suffix", &TsGauge::Suffix, &TsGauge::SetSuffix, std::string("%"));
        t.Bool("Animated", &TsGauge::Animated, &TsGauge::SetAnimated, true);
        t.Enum("BorderStyle", &TsGauge::BorderStyle, &TsGauge::SetBorderStyle, TsGaugeBorder::bsSingle,
               BorderIdents());
        // Stored always: the constructor sets it, so a description must say it.
        t.Int("ForeColor", &TsGauge::ForeColor, &TsGauge::SetForeColor, std::nullopt,
              framework::ColorIdents());
        t.Int("BackColor", &TsGauge::BackColor, &TsGauge::SetBackColor, std::int64_t(framework::clWhite),
              framework::ColorIdents());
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
    if (value > max_ && !Loading())
        throw framework::Exception(RangeError(-2147483647LL, (long long)max_ - 1));
    min_ = value;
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
    value = std::clamp(value, min_, max_);
    if (value == progress_) return;
    int before = Percent();
    progress_ = value;
    if (Percent() != before) Repaint();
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
    if (max_ == min_) return 0;
    return int((static_cast<long long>(progress_) - min_) * 100 / (static_cast<long long>(max_) - min_));
}

int TsGauge::FillLength(int length) const {
    return std::min(length, int(std::trunc(length * Percent() * 0.01)));
}

std::string TsGauge::Text() {
    std::string text = std::to_string(calcPercents_ ? Percent() : progress_) + suffix_;
    OnPaintText(this, text);
    return text;
}

void TsGauge::Paint(platform::Canvas& canvas) {
    platform::Rect r{0, 0, Width(), Height()};
    if (border_ == TsGaugeBorder::bsSingle) {
        canvas.FrameRect(r, framework::clBlack);
        r = r.Inflate(-1, -1);
    }
    canvas.FillRect(r, backColor_);
    switch (kind_) {
        case TsGaugeKind::gkHorizontalBar:
            canvas.FillRect(platform::Rect{r.Left, r.Top, r.Left + FillLength(r.Width()), r.Bottom}, foreColor_);
            break;
        case TsGaugeKind::gkVerticalBar:
            canvas.FillRect(platform::Rect{r.Left, r.Bottom - FillLength(r.Height()), r.Right, r.Bottom}, foreColor_);
            break;
        case TsGaugeKind::gkPie:
        case TsGaugeKind::gkNeedle: {
            double angle = 3.14159265358979 * 2 * Percent() / 100.0;
            platform::Point c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
            platform::Point start{c.X, r.Top};
            platform::Point end{c.X + int(std::lround(100 * std::sin(angle))),
                                c.Y - int(std::lround(100 * std::cos(angle)))};
            canvas.Ellipse(r, foreColor_, backColor_);
            if (Percent() > 0) canvas.Pie(r, end, start, foreColor_, foreColor_);
            break;
        }
        case TsGaugeKind::gkText: break;
    }
    if (!showText_) return;
    // White text on a black layer, combined by inverting: it reads over both parts of the bar.
    platform::Bitmap32 layer(Width(), Height(), 0);
    platform::Canvas text(layer);
    text.SetFont(canvas.Font());
    text.SetBkMode(platform::BackgroundMode::Transparent);
    text.SetTextColor(framework::clWhite);
    platform::Rect tr = r;
    text.DrawText(Text(), tr, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE |
                                  platform::DT_NOPREFIX);
    for (int y = 0; y < layer.Height(); ++y)
        for (platform::Pixel* p = layer.ScanLine(y); p < layer.ScanLine(y) + layer.Width(); ++p)
            *p &= 0x00FFFFFFu;  // the inversion must not touch the alpha byte
    canvas.BitBlt(platform::Rect{0, 0, Width(), Height()}, layer, platform::Point{0, 0},
                  platform::RasterOp::SrcInvert);
}

}  // namespace skinctl
