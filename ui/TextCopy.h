#pragma once
// A label that shows what another label shows: for a value the game writes into one label (the high score, the
// final score) that more than one screen displays. It copies only when the source has changed, into storage it
// keeps, so it does not allocate in a steady run.

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace lr {

class TextCopy final : public Component {
public:
    Ref<Text> source;
    Ref<Text> target;

    void OnActivate() override { Copy(); }
    void OnFrame() override { Copy(); }

private:
    void Copy() {
        if (source && target && target->text != source->text) target->SetText(source->text);
    }
};

}  // namespace lr
