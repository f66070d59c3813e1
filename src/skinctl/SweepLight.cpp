/*
 * Visibility is judged before the move. Step example: length 1000 gives 20 pixels a tick, while
 * length 200 rounds to 4 and is raised to 15.
 */
#include "skinctl/SweepLight.h"

#include <algorithm>
#include <cmath>

namespace skinctl {

bool SweepLight::Tick(int length, bool canShow) {
    if (elapsed_ > 2222) {
        position_ = -LightLength;
        elapsed_ = 0;
    }
    elapsed_ += int(TickMs);
    const bool shows = position_ < length && canShow;
    position_ += std::max(15, int(std::lround(length * 44.0 / 2222.0)));
    return shows;
}

}  // namespace skinctl
