#pragma once
// Marks an object as one of the interface's panels: each time it is shown or hidden the event log gets a "panel"
// line with the panel's name, so scripts and replays can follow the screens a run went through:
//
//   {"t":41.200,"rt":41.200,"frame":2472,"type":"panel","name":"revivePanel","shown":true}
//
// The name is the menu controller's field for the panel (docs/menus.md lists them).

#include <string>

#include "platform/core/Component.h"

namespace lr {

class UiPanel final : public Component {
public:
    std::string panelName;

    void OnActivate() override;
    void OnDeactivate() override;
};

}  // namespace lr
