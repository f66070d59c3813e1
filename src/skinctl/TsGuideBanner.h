#pragma once

#include <string>

#include "skinctl/TsStreamMessage.h"

namespace skinctl {

// What a station shows, laid over the bottom of the video for a few seconds: the station's name,
// the programme on now with a bar of how far it got, and the one after it. Looks and stacks as
// the stream's message does (a native window of its own, the same face); its message is the
// station's name, and an empty one hides it.
class TsGuideBanner : public TsStreamMessage {
public:
    static constexpr int LineHeight = 16;
    static constexpr int BarHeight = 5;
    // Enough for the name, the two programme lines and the bar.
    static constexpr int PreferredHeight = 3 * LineHeight + BarHeight + 14;

    explicit TsGuideBanner(framework::TComponent* owner);
    std::string ClassName() const override { return "TsGuideBanner"; }

    // The programme lines ("" for none) and the share of the current programme gone by
    // (0..1; below 0 for no bar).
    void SetProgrammes(const std::string& now, const std::string& next, double progress);
    const std::string& NowLine() const { return now_; }
    const std::string& NextLine() const { return next_; }
    double Progress() const { return progress_; }

    void Paint(platform::Canvas& canvas) override;

private:
    std::string now_, next_;
    double progress_ = -1;
};

}  // namespace skinctl
