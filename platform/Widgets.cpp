/*
 * Runs a button's callback once its state allows the click.
 */
#include "platform/Widgets.h"

#include "platform/GameObject.h"

namespace lr {

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled() || !onClick) return false;
    onClick();
    return true;
}

}  // namespace lr
