/*
 * Turns elapsed real time into whole seconds and rewrites the label only when that number changes.
 */
#include "ui/ResumeCountdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Time.h"

namespace lr {

void ResumeCountdown::OnActivate() {
    shownAt = Time::RealNow();
    lastShown = -1;
    Show();
}

void ResumeCountdown::OnFrame() { Show(); }

void ResumeCountdown::Show() {
    const double left = static_cast<double>(seconds) - (Time::RealNow() - shownAt);
    // Rounds up, so 2.4 s left shows 3; the tiny offset keeps 2.0000001 at 2.
    const int whole = std::max(1, static_cast<int>(std::ceil(left - 1e-6)));
    if (whole == lastShown || !label) return;
    lastShown = whole;
    char text[16];
    std::snprintf(text, sizeof text, "%d", whole);
    label->SetText(text);
}

}  // namespace lr
