/*
 * Schedules a scene load by name: the first frame hands "LoadScene" to Invoke with the delay, so
 * that string must match the key in Calls.
 */
#include "game/SceneLoadingScript.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lr {

const NamedCalls& SceneLoadingScript::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<SceneLoadingScript>({{"LoadScene", &SceneLoadingScript::LoadScene}});
    return calls;
}

void SceneLoadingScript::OnFirstFrame() { Invoke("LoadScene", timeNeeded); }

void SceneLoadingScript::LoadScene() { gameObject().engine().LoadScene(sceneNumber); }

}  // namespace lr
