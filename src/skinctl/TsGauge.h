#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/Controls.h"
#include "framework/Event.h"
#include "framework/Timer.h"
#include "skin/CtrlSkinData.h"
#include "skinctl/OnScreen.h"
#include "skinctl/SweepLight.h"

namespace skinctl {

enum class TsGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum class TsGaugeBorder { bsNone, bsSingle };

// A windowless progress gauge. The program's volume bar is one of these. Under a skin the bar
// is painted from the skin's progress section with a light sweeping along the fill; without
// one it paints the plain bar: BackColor with the filled part in ForeColor.
class TsGauge : public framework::TGraphicControl {
public:
    explicit TsGauge(framework::TComponent* owner);
    ~TsGauge() override;
    void Loaded() override;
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
    void SetAnimated(bool v);
    TsGaugeBorder BorderStyle() const { return border_; }
    void SetBorderStyle(TsGaugeBorder b);
    framework::ColorRef ForeColor() const { return foreColor_; }
    void SetForeColor(framework::ColorRef c);
    framework::ColorRef BackColor() const { return backColor_; }
    void SetBackColor(framework::ColorRef c);
    const std::string& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const std::string& s);
    skin::TsCommonData& SkinData() const { return *skinData_; }
    bool IsSkinned() const;
    // The sweep and its timer (running while animated under a skin, and paused while the
    // gauge's window is off the screen).
    const SweepLight& Sweep() const { return sweep_; }
    bool SweepRunning() const { return timer_->Running(); }
    // One tick of the sweep, as the timer runs it.
    void SweepTick();

    // Trunc((Progress - MinValue) * 100 / (MaxValue - MinValue)); 0 for an empty range.
    int Percent() const;
    // Length of the filled part along a bar of the given length.
    int FillLength(int length) const;

    framework::TNotifyEvent OnChange;
    framework::TEvent<void(framework::TObject* sender, std::string& text)> OnPaintText;

    void Paint(platform::Canvas& canvas) override;
    void WndProc(framework::TMessage& message) override;

private:
    std::string Text();
    bool Vertical() const { return kind_ == TsGaugeKind::gkVerticalBar; }
    void PaintPlain(platform::Canvas& canvas);
    bool ComposeSkinned();
    void PaintSkinnedBar(platform::Bitmap32& face);
    void PaintSkinnedText(platform::Bitmap32& face);
    platform::Bitmap32 SweepLightFor(int barSection, int thickness) const;
    void DropFill();
    void UpdateTimer();
    void Refresh();
    platform::WindowHandle ParentWindow() const;
    void PauseOffScreen();
    void ResumeOnScreen();
    TsGaugeKind kind_ = TsGaugeKind::gkHorizontalBar;
    int min_ = 0, max_ = 100, progress_ = 47;
    bool calcPercents_ = true, showText_ = true, animated_ = true;
    std::string suffix_ = "%";
    TsGaugeBorder border_ = TsGaugeBorder::bsSingle;
    framework::ColorRef foreColor_ = framework::clBlack;
    framework::ColorRef backColor_ = framework::clWhite;
    std::string progressSkin_;

    std::unique_ptr<skin::TsCommonData> skinData_;
    std::unique_ptr<framework::TTimer> timer_;
    SweepLight sweep_;
    std::optional<platform::Bitmap32> fill_;  // the bar's fill, lying, kept while its size holds
    platform::Bitmap32 light_;                // the sweep light for the bar's thickness
    bool loaded_ = false;
    // The window went off the screen: the timer is off until the wait sees it back.
    bool paused_ = false;
    ScreenWait screenWait_;
};

}  // namespace skinctl
