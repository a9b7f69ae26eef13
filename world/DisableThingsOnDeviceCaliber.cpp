#include "world/DisableThingsOnDeviceCaliber.h"

#include "ads/_ads_manager.h"
#include "platform/core/GameObject.h"

namespace lr {

void DisableThingsOnDeviceCaliber::OnFirstFrame() {
    if (_ads_manager::deviceRamCapability) return;
    // The camera values go with the entries: a component with an empty list leaves the camera as it was.
    for (const Ref<GameObject>& object : disableForLowEndDevice) {
        if (object) object->SetActive(false);
        if (setCameraValues) setCameraValues->SetCameraValues(70.0f, 100.0f);
    }
}

}  // namespace lr
