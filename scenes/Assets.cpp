/*
 * Turns file names found in content into files the game can open. A name is first checked as a
 * relative path, then joined to the asset folder, and an animation controller is loaded from
 * there. Faults go to the entry's reader rather than to the caller directly, so the reader's state
 * has to be checked before a result is used.
 */
#include "scenes/Assets.h"

#include <cstdlib>

#include "art/Art.h"
#include "platform/render/RenderRegistry.h"

namespace lr {

std::filesystem::path AssetFolder() {
    if (const char* fromEnvironment = std::getenv("LANERUNNER_ASSETS"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return LR_ASSET_DIR;
}

std::string AssetPath(const ContentEntry& entry, std::string fallback) {
    constexpr size_t kMaxPathBytes = 256;
    std::string path = entry.Name(std::move(fallback), kMaxPathBytes);
    if (!entry.Reader().Ok()) return {};
    // Parts of plain names, "/" between them: no absolute path, no "..", nothing a file system reads specially.
    bool ok = !path.empty() && path.front() != '/' && path.back() != '/';
    size_t partStart = 0;
    // Runs one step past the end so that the last part is checked too: in "animation/runner.json"
    // the parts end at 9 and 21. "a//b" fails on its empty middle part.
    for (size_t i = 0; ok && i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string_view part = std::string_view(path).substr(partStart, i - partStart);
            ok = !part.empty() && part != "." && part != "..";
            partStart = i + 1;
            continue;
        }
        const char c = path[i];
        ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
             c == '.';
    }
    if (!ok) {
        entry.Fail("expected a file inside the assets folder (such as \"animation/runner.json\"), not " + Quoted(path));
        return {};
    }
    return path;
}

std::shared_ptr<const AnimatorController> LoadController(const ContentEntry& entry, std::string fallback, bool figure) {
    const std::string path = AssetPath(entry, std::move(fallback));
    // An empty path joined to the asset folder would name the folder itself.
    if (!entry.Reader().Ok()) return nullptr;
    RegisterGameArt();
    std::string error;
    const PoseNames poses{[](std::string_view name) { return RenderRegistry::Shared().FindPose(name); }, figure};
    auto controller = AnimatorController::Load((AssetFolder() / path).string(), error, poses);
    if (!controller) entry.Fail(error);
    return controller;
}

}  // namespace lr
