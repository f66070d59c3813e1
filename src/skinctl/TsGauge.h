#pragma once

#include <string>

#include "framework/Controls.h"
#include "framework/Event.h"

namespace skinctl {

enum class TsGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum class TsGaugeBorder { bsNone, bsSingle };

// A windowless progress gauge. The program's volume bar is one of these; without a skin it
// paints the plain bar: BackColor with the filled part in ForeColor.
class TsGauge : public framework::TGraphicControl {
public:
    explicit TsGauge(framework::TComponent* owner);
    std::string ClassName() const override { return "TsGauge"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    TsGaugeKind Kind() const { return kind_; }
    void SetKind(TsGaugeKind kind);
    int MinValue() const { return min_; }
    void SetMinValue(int value);
    int MaxValue() const { return max_; }
    void SetMaxValue(int value);
    int Progress() const { return progress_; }
    void SetProgress(int value);
    bool CalcPercents() const { return calcPercents_; }
    void SetCalcPercents(bool v);
    bool ShowText() const { return showText_; }
    void SetShowText(bool v);
    const std::string& Suffix() const { return suffix_; }
    void SetSuffix(const std::string& s);
    bool Animated() const { return animated_; }
    void SetAnimated(bool v) { animated_ = v; }
    TsGaugeBorder BorderStyle() const { return border_; }
    void SetBorderStyle(TsGaugeBorder b);
    framework::ColorRef ForeColor() const { return foreColor_; }
    void SetForeColor(framework::ColorRef c);
    framework::ColorRef BackColor() const { return backColor_; }
    void SetBackColor(framework::ColorRef c);
    const std::string& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const std::string& s) { progressSkin_ = s; }

    // Trunc((Progress - MinValue) * 100 / (MaxValue - MinValue)); 0 for an empty range.
    int Percent() const;
    // Length of the filled part along a bar of the given length.
    int FillLength(int length) const;

    framework::TNotifyEvent OnChange;
    framework::TEvent<void(framework::TObject* sender, std::string& text)> OnPaintText;

    void Paint(platform::Canvas& canvas) override;

private:
    std::string Text();
    TsGaugeKind kind_ = TsGaugeKind::gkHorizontalBar;
    int min_ = 0, max_ = 100, progress_ = 47;
    bool calcPercents_ = true, showText_ = true, animated_ = true;
    std::string suffix_ = "%";
    TsGaugeBorder border_ = TsGaugeBorder::bsSingle;
    framework::ColorRef foreColor_ = framework::clBlack;
    framework::ColorRef backColor_ = framework::clWhite;
    std::string progressSkin_;
};

}  // namespace skinctl
