#include "platform/render/Renderable.h"

namespace lr {
namespace {

std::vector<Renderable*>& DrawnList() {
    static std::vector<Renderable*> drawn;
    return drawn;
}

}  // namespace

Renderable::~Renderable() { Leave(); }

const std::vector<Renderable*>& Renderable::Drawn() { return DrawnList(); }

void Renderable::Reserve(size_t count) { DrawnList().reserve(count); }

void Renderable::OnActivate() {
    if (drawnIndex >= 0) return;
    std::vector<Renderable*>& drawn = DrawnList();
    drawnIndex = static_cast<int32_t>(drawn.size());
    drawn.push_back(this);
}

void Renderable::OnDeactivate() { Leave(); }

// Swap-remove: the order of the list means nothing, and removal stays constant time for recycled patches.
void Renderable::Leave() {
    if (drawnIndex < 0) return;
    std::vector<Renderable*>& drawn = DrawnList();
    Renderable* last = drawn.back();
    drawn[static_cast<size_t>(drawnIndex)] = last;
    last->drawnIndex = drawnIndex;
    drawn.pop_back();
    drawnIndex = -1;
}

}  // namespace lr
