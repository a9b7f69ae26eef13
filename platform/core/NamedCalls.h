#pragma once
// The table of a component's operations that can be scheduled by name (delayed named calls).
//
// Each component class lists its schedulable operations in one place, so a misspelt name fails loudly where it
// is scheduled instead of silently never running:
//
//     const NamedCalls& Calls() const override {
//         static const NamedCalls calls = NamedCalls::Of<GameController>({
//             {"EndGame", &GameController::EndGame},
//             {"FewSecLater", &GameController::FewSecLater},
//         });
//         return calls;
//     }

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace lr {

class Component;

class NamedCalls {
public:
    using Method = void (Component::*)();
    struct Entry {
        std::string_view name;
        Method method;
    };

    template <class T>
    static NamedCalls Of(std::initializer_list<std::pair<std::string_view, void (T::*)()>> list) {
        NamedCalls calls;
        calls.entries.reserve(list.size());
        for (const auto& [name, method] : list) calls.entries.push_back({name, static_cast<Method>(method)});
        return calls;
    }

    // Index of the operation called `name`, or -1.
    int Find(std::string_view name) const {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
    const Entry& operator[](int index) const { return entries[static_cast<size_t>(index)]; }
    size_t Size() const { return entries.size(); }

private:
    std::vector<Entry> entries;
};

}  // namespace lr
