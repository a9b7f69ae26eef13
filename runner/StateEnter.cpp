#include "runner/StateEnter.h"

#include <cmath>
#include <stdexcept>

#include "platform/content/ContentReader.h"
#include "platform/core/Random.h"

namespace lr {
namespace {

constexpr size_t kItems = 5;
constexpr int32_t kMaxVariant = 100;

}  // namespace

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
        // Read as content: the message names the entry inside the behaviour ("length[2]"); the controller's
        // reader puts the file and the behaviour's own entry before it.
        ContentReader reader = ContentReader::FromJson(settings, "");
        const ContentEntry entry = reader.Root();
        entry.Object({"type", "length"});
        auto behaviour = std::make_unique<StateEnter>();
        const ContentEntry list = entry["length"];
        if (list.Exists() && !list.IsList()) list.Fail("must be a list of whole numbers, one per item");
        // One value per item of the runner ("item" 0 to 4), each the highest variant number of that item.
        const size_t count = list.List(0, kItems);
        for (size_t i = 0; i < count; ++i) behaviour->length.push_back(list[i].Whole({0, kMaxVariant}, 0));
        if (!reader.Ok()) throw std::runtime_error(reader.Error());
        return behaviour;
    });
}

}  // namespace lr
