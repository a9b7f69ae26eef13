#pragma once
// A behaviour on states of the runner's animation controller: on entering, picks which of the state's variants
// plays by writing the float parameter "random".

#include <cstdint>
#include <vector>

#include "platform/animation/Animator.h"

namespace lr {

class StateEnter final : public StateBehaviour {
public:
    // For each value of "item" (0 run, 1 hoverboard, 2 shoes, 3 jet pack, 4 paused): the highest variant index.
    std::vector<int32_t> length;

    void OnStateEnter(Animator& animator, int layer) override;
    void OnStateExit(Animator& animator, int layer) override;
    std::unique_ptr<StateBehaviour> Clone() const override { return std::make_unique<StateEnter>(*this); }
    bool IsEntered() const { return IsEnter; }

private:
    bool IsEnter = false;
};

// Makes "StateEnter" known to animation content. Safe to call more than once.
void RegisterStateEnterBehaviour();

}  // namespace lr
