#include "runner/StateEnter.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Random.h"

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
        if (auto it = settings.find("length"); it != settings.end() && it->is_array()) {
            for (const auto& value : *it) behaviour->length.push_back(value.is_number_integer() ? value.get<int32_t>() : 0);
        }
        return behaviour;
    });
}

}  // namespace lr
