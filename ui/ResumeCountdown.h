#pragma once
// The after-pause panel's countdown: while the panel shows, its label counts the whole seconds left until the run
// goes on (3, 2, 1). It counts real time, because the game stands still (time scale 0) while it runs.

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace lr {

class ResumeCountdown final : public Component {
public:
    Ref<Text> label;
    float seconds = 3.0f;  // the wait it shows; the run controller's `waitSeconds`

    void OnActivate() override;
    void OnFrame() override;

private:
    void Show();
    double shownAt = 0.0;  // real time the panel came up
    int lastShown = -1;
};

}  // namespace lr
