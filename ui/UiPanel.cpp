/*
 * Writes a "panel" event on activation and deactivation, with `shown` telling the two apart.
 */
#include "ui/UiPanel.h"

#include "platform/core/EventLog.h"

namespace lr {

void UiPanel::OnActivate() { EventLog::Emit("panel", {{"name", panelName}, {"shown", true}}); }

void UiPanel::OnDeactivate() { EventLog::Emit("panel", {{"name", panelName}, {"shown", false}}); }

}  // namespace lr
