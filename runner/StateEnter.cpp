#include "runner/StateEnter.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Random.h"

namespace lr {

void StateEnter::OnStateEnter(Animator& animator, int /*layer*/) {
    IsEnter = false;
    const int item = static_cast<int>(std::floor(animator.GetFloat("item")));
    if (item < 2) {
        // Plain run and hoverboard have variants; an item past the table's end has none.
        const int highest = item >= 0 && item < static_cast<int>(length.size()) ? length[static_cast<size_t>(item)] : 0;
        animator.SetFloat("random", static_cast<float>(Random::Range(0, highest + 1)));
    } else {
        animator.SetFloat("random", 0.0f);
    }
    IsEnter = true;
}

void StateEnter::OnStateExit(Animator& /*animator*/, int /*layer*/) { IsEnter = false; }

void RegisterStateEnterBehaviour() {
    AnimatorController::RegisterBehaviour("StateEnter", [](const nlohmann::json& settings) {
        auto behaviour = std::make_unique<StateEnter>();
        auto it = settings.find("length");
        if (it == settings.end()) return behaviour;
        if (!it->is_array()) throw std::runtime_error("\"length\" must be a list of whole numbers, one per item");
        for (const auto& value : *it) {
            if (!value.is_number_integer() || value.get<int>() < 0) {
                throw std::runtime_error("\"length\" entries must be whole numbers of 0 or more");
            }
            behaviour->length.push_back(value.get<int32_t>());
        }
        return behaviour;
    });
}

}  // namespace lr
