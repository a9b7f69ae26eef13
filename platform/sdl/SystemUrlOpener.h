#pragma once
// The system's browser through SDL, for the window build to install with Application::SetUrlOpener.

#include "platform/services/Application.h"

namespace lr {

UrlOpener& SystemUrlOpener();

}  // namespace lr
