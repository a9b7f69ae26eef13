#include "platform/render/Renderable.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lr {
namespace {

// The engine's list of drawn objects: per engine, so nothing of one engine's scene is left for the next.
struct DrawnRenderables {
    std::vector<Renderable*> list;
};

}  // namespace

Renderable::~Renderable() { Leave(); }

const std::vector<Renderable*>& Renderable::Drawn(Engine& engine) { return engine.Extension<DrawnRenderables>().list; }

const std::vector<Renderable*>& Renderable::Drawn() { return Drawn(Engine::Current()); }

void Renderable::Reserve(Engine& engine, size_t count) { engine.Extension<DrawnRenderables>().list.reserve(count); }

void Renderable::OnActivate() {
    if (drawnIndex >= 0) return;
    drawnList = &gameObject().engine().Extension<DrawnRenderables>().list;
    drawnIndex = static_cast<int32_t>(drawnList->size());
    drawnList->push_back(this);
}

void Renderable::OnDeactivate() { Leave(); }

// Swap-remove: the order of the list means nothing, and removal stays constant time for recycled patches.
void Renderable::Leave() {
    if (drawnIndex < 0) return;
    std::vector<Renderable*>& drawn = *drawnList;
    Renderable* last = drawn.back();
    drawn[static_cast<size_t>(drawnIndex)] = last;
    last->drawnIndex = drawnIndex;
    drawn.pop_back();
    drawnIndex = -1;
    drawnList = nullptr;
}

}  // namespace lr
