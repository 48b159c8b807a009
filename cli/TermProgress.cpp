// The progress bar: the starting "0", then a dot per 2.5 percent with the tens written out.
#include "TermProgress.h"

#include <cmath>

namespace {

constexpr int kTicks = 40;

} // namespace

void CTermProgress::Update(double fraction) {
    if (!(fraction >= 0)) // NaN too
        fraction = 0;
    int target = fraction >= 1 ? kTicks : static_cast<int>(std::floor(fraction * kTicks));
    if (ticks >= kTicks || (ticks >= 0 && target <= ticks))
        return;
    if (ticks < 0) {
        std::fputs("0", out);
        ticks = 0;
    }
    while (ticks < target) {
        ++ticks;
        if (ticks % 4 == 0)
            std::fprintf(out, "%d", ticks / 4 * 10);
        else
            std::fputs(".", out);
    }
    midLine = ticks < kTicks;
    if (ticks == kTicks)
        std::fputs(" - done.\n", out);
    std::fflush(out);
}

void CTermProgress::Break() {
    if (!midLine)
        return;
    std::fputs("\n", out);
    midLine = false;
}
