#pragma once

namespace skinctl {

// Where the gauge's sweep light stands. Every tick of 22 ms adds to the time of the current
// period; a period that ran past 2222 ms starts again with the light 300 pixels before the
// start of the bar (so a period lasts 102 ticks, 2.244 s). The light advances at least 15
// pixels a tick, so that it crosses any bar in about 0.9 s of the period and rests after.
class SweepLight {
public:
    static constexpr unsigned TickMs = 22;
    static constexpr int LightLength = 300;

    // One tick along a bar of `length` pixels. Returns whether the light is on the bar and
    // the gauge may show it (`canShow`): then the gauge repaints.
    bool Tick(int length, bool canShow);
    // Left edge of the light along the bar; far beyond any bar before the first period.
    int Position() const { return position_; }
    int Elapsed() const { return elapsed_; }

private:
    int elapsed_ = 2223;   // past the period: the first tick starts a sweep
    int position_ = 9999;  // no light yet
};

}  // namespace skinctl
