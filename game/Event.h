#pragma once
// An event holding any number of handlers, invoked in the order they were attached.

#include <functional>
#include <vector>

namespace lr {

template <class... Args>
class Event {
public:
    void Attach(std::function<void(Args...)> handler) { handlers.push_back(std::move(handler)); }
    bool HasHandlers() const { return !handlers.empty(); }
    void Invoke(Args... args) const {
        for (const auto& handler : handlers) handler(args...);
    }

private:
    std::vector<std::function<void(Args...)>> handlers;
};

// The runner's event type: one bool, the property's new value.
using OnVariableChangeDelegate = Event<bool>;

}  // namespace lr
