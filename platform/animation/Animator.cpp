#include "platform/animation/Animator.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace lr {
namespace {

using nlohmann::json;

// A behaviour that plays another state from its enter hook could ping-pong for ever; past this many chained entries
// in one Play the chain is cut.
constexpr int kMaxChainedEntries = 16;
// Accumulated frame times land a hair short of a whole length; this much short still counts as the end.
constexpr double kEndSlack = 1e-6;

std::map<std::string, StateBehaviourFactory, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateBehaviourFactory, std::less<>> types;
    return types;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Index(const std::string& entry, const char* member, size_t index) {
    std::string out = entry;
    if (!out.empty()) out += '.';
    return out + member + "[" + std::to_string(index) + "]";
}

// Reads one controller, stopping at the first mistake with a message naming the source, the entry and the fault.
class Parser {
public:
    Parser(std::string_view sourceName, std::string& errorOut, const PoseNames& poseNames)
        : source(sourceName), error(errorOut), poses(poseNames) {}

    std::shared_ptr<AnimatorController> Controller(const json& content) {
        auto controller = std::make_shared<AnimatorController>();
        controller->source = std::string(source);
        controller->name = std::string(source);
        if (!Read(content, *controller)) return nullptr;
        return controller;
    }

private:
    bool Fail(const std::string& entry, const std::string& what) {
        error = std::string(source) + ": " + (entry.empty() ? std::string() : entry + ": ") + what;
        return false;
    }

    bool Read(const json& content, AnimatorController& controller) {
        if (!content.is_object()) return Fail("", "a controller is a JSON object");
        if (!Keys(content, "", {"name", "parameters", "layers"})) return false;
        if (content.contains("name") && !String(content["name"], "name", controller.name)) return false;

        if (content.contains("parameters")) {
            const json& list = content["parameters"];
            if (!list.is_array()) return Fail("parameters", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                if (!Parameter(list[i], Index("", "parameters", i), controller)) return false;
            }
        }

        if (!content.contains("layers")) return Fail("", "missing \"layers\"");
        const json& layers = content["layers"];
        if (!layers.is_array() || layers.empty()) return Fail("layers", "must be a non-empty array");
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!Layer(layers[i], Index("", "layers", i), controller)) return false;
        }
        return true;
    }

    // The "pose" of a state or a variant, when it has one: its name, resolved to an id when the reader has poses.
    bool Pose(const json& entry, const std::string& path, bool required, std::string& name, int& id) {
        if (!entry.contains("pose"))
            return required ? Fail(path, "missing \"pose\" (every state of a figure's first layer names one)") : true;
        if (!String(entry["pose"], path + ".pose", name)) return false;
        if (!poses.find) return true;
        id = poses.find(name);
        if (id < 0) return Fail(path + ".pose", "unknown pose " + Quoted(name));
        return true;
    }

    // A misspelt key would otherwise be silently ignored and its default used.
    bool Keys(const json& object, const std::string& entry, std::initializer_list<std::string_view> allowed) {
        for (const auto& item : object.items()) {
            bool known = false;
            for (std::string_view key : allowed) known = known || item.key() == key;
            if (!known) return Fail(entry, "unknown key " + Quoted(item.key()));
        }
        return true;
    }

    bool String(const json& value, const std::string& entry, std::string& out) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            return Fail(entry, "must be a non-empty string");
        }
        out = value.get<std::string>();
        return true;
    }

    bool Number(const json& value, const std::string& entry, float& out) {
        if (!value.is_number()) return Fail(entry, "must be a number");
        out = value.get<float>();
        if (!std::isfinite(out)) return Fail(entry, "must be a finite number");
        return true;
    }

    bool Length(const json& value, const std::string& entry, float& out) {
        if (!Number(value, entry, out)) return false;
        if (out <= 0.0f) return Fail(entry, "length must be above 0 seconds (got " + value.dump() + ")");
        return true;
    }

    bool Parameter(const json& entry, const std::string& path, AnimatorController& controller) {
        if (!entry.is_object()) return Fail(path, "a parameter is an object");
        if (!Keys(entry, path, {"name", "type", "default"})) return false;
        AnimatorParameter parameter;
        if (!entry.contains("name")) return Fail(path, "missing \"name\"");
        if (!String(entry["name"], path + ".name", parameter.name)) return false;
        if (controller.FindParameter(parameter.name) >= 0) {
            return Fail(path, "duplicate parameter name " + Quoted(parameter.name));
        }
        if (!entry.contains("type")) return Fail(path, "missing \"type\"");
        const json& type = entry["type"];
        if (type == "float") {
            parameter.type = AnimatorParameter::Type::Float;
        } else if (type == "bool") {
            parameter.type = AnimatorParameter::Type::Bool;
        } else {
            return Fail(path + ".type", "unknown parameter type " + type.dump() + " (float or bool)");
        }
        if (entry.contains("default")) {
            const json& value = entry["default"];
            if (parameter.type == AnimatorParameter::Type::Bool) {
                if (!value.is_boolean()) return Fail(path + ".default", "a bool parameter's default is true or false");
                parameter.defaultValue = value.get<bool>() ? 1.0f : 0.0f;
            } else if (!Number(value, path + ".default", parameter.defaultValue)) {
                return false;
            }
        }
        controller.parameters.push_back(std::move(parameter));
        return true;
    }

    bool Layer(const json& entry, const std::string& path, AnimatorController& controller) {
        if (!entry.is_object()) return Fail(path, "a layer is an object");
        if (!Keys(entry, path, {"name", "weight", "default", "states"})) return false;
        AnimatorLayerDef layer;
        if (!entry.contains("name")) return Fail(path, "missing \"name\"");
        if (!String(entry["name"], path + ".name", layer.name)) return false;
        for (const AnimatorLayerDef& other : controller.layers) {
            if (other.name == layer.name) return Fail(path, "duplicate layer name " + Quoted(layer.name));
        }
        if (entry.contains("weight")) {
            if (!Number(entry["weight"], path + ".weight", layer.defaultWeight)) return false;
            if (layer.defaultWeight < 0.0f || layer.defaultWeight > 1.0f) {
                return Fail(path + ".weight", "a layer weight is between 0 and 1");
            }
        }
        if (!entry.contains("states")) return Fail(path, "missing \"states\"");
        const json& states = entry["states"];
        if (!states.is_array() || states.empty()) return Fail(path + ".states", "must be a non-empty array");

        // Names first, so transitions can name states further down the list.
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string statePath = Index(path, "states", i);
            if (!states[i].is_object()) return Fail(statePath, "a state is an object");
            AnimatorStateDef state;
            if (!states[i].contains("name")) return Fail(statePath, "missing \"name\"");
            if (!String(states[i]["name"], statePath + ".name", state.name)) return false;
            if (layer.FindState(state.name) >= 0) return Fail(statePath, "duplicate state name " + Quoted(state.name));
            layer.states.push_back(std::move(state));
        }
        const bool posed = poses.required && controller.layers.empty();
        for (size_t i = 0; i < states.size(); ++i) {
            if (!State(states[i], Index(path, "states", i), controller, layer, posed, layer.states[i])) return false;
        }

        if (entry.contains("default")) {
            std::string name;
            if (!String(entry["default"], path + ".default", name)) return false;
            layer.defaultState = layer.FindState(name);
            if (layer.defaultState < 0) return Fail(path + ".default", "unknown default state " + Quoted(name));
        }
        controller.layers.push_back(std::move(layer));
        return true;
    }

    bool State(const json& entry, const std::string& path, const AnimatorController& controller,
               const AnimatorLayerDef& layer, bool posed, AnimatorStateDef& state) {
        if (!Keys(entry, path, {"name", "pose", "length", "loop", "transitions", "variants", "behaviours"})) {
            return false;
        }
        if (!Pose(entry, path, posed, state.pose, state.poseId)) return false;
        if (!entry.contains("length")) return Fail(path, "missing \"length\"");
        if (!Length(entry["length"], path + ".length", state.length)) return false;
        // Required: a death pose that silently loops, or a dodge that never ends, is worse than a refused file.
        if (!entry.contains("loop")) return Fail(path, "missing \"loop\"");
        if (!entry["loop"].is_boolean()) return Fail(path + ".loop", "must be true or false");
        state.loop = entry["loop"].get<bool>();

        if (entry.contains("transitions")) {
            const json& list = entry["transitions"];
            if (!list.is_array()) return Fail(path + ".transitions", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                AnimatorTransition transition;
                if (!Transition(list[i], Index(path, "transitions", i), controller, layer, transition)) return false;
                state.transitions.push_back(std::move(transition));
            }
        }
        if (entry.contains("variants")) {
            const json& list = entry["variants"];
            if (!list.is_array()) return Fail(path + ".variants", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                AnimatorVariant variant;
                variant.length = state.length;
                if (!Variant(list[i], Index(path, "variants", i), controller, variant)) return false;
                state.variants.push_back(std::move(variant));
            }
        }
        if (entry.contains("behaviours")) {
            const json& list = entry["behaviours"];
            if (!list.is_array()) return Fail(path + ".behaviours", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                if (!Behaviour(list[i], Index(path, "behaviours", i), state)) return false;
            }
        }
        return true;
    }

    bool Transition(const json& entry, const std::string& path, const AnimatorController& controller,
                    const AnimatorLayerDef& layer, AnimatorTransition& transition) {
        if (!entry.is_object()) return Fail(path, "a transition is an object");
        if (!Keys(entry, path, {"to", "when"})) return false;
        std::string target;
        if (!entry.contains("to")) return Fail(path, "missing \"to\"");
        if (!String(entry["to"], path + ".to", target)) return false;
        transition.target = layer.FindState(target);
        if (transition.target < 0) return Fail(path, "unknown target state " + Quoted(target));
        return Conditions(entry, path, controller, true, transition.conditions);
    }

    bool Variant(const json& entry, const std::string& path, const AnimatorController& controller,
                 AnimatorVariant& variant) {
        if (!entry.is_object()) return Fail(path, "a variant is an object");
        if (!Keys(entry, path, {"name", "pose", "length", "when"})) return false;
        if (!entry.contains("name")) return Fail(path, "missing \"name\"");
        if (!String(entry["name"], path + ".name", variant.name)) return false;
        if (!Pose(entry, path, false, variant.pose, variant.poseId)) return false;
        if (entry.contains("length") && !Length(entry["length"], path + ".length", variant.length)) return false;
        return Conditions(entry, path, controller, false, variant.conditions);
    }

    bool Conditions(const json& owner, const std::string& path, const AnimatorController& controller, bool exitAllowed,
                    std::vector<AnimatorCondition>& out) {
        // Without a condition a transition would fire on every update and a variant would hide the state's pose.
        if (!owner.contains("when")) return Fail(path, "missing \"when\"");
        const json& list = owner["when"];
        if (!list.is_array() || list.empty()) return Fail(path + ".when", "must be a non-empty array of conditions");
        for (size_t i = 0; i < list.size(); ++i) {
            AnimatorCondition condition;
            if (!Condition(list[i], Index(path, "when", i), controller, exitAllowed, condition)) return false;
            out.push_back(condition);
        }
        return true;
    }

    bool Condition(const json& entry, const std::string& path, const AnimatorController& controller, bool exitAllowed,
                   AnimatorCondition& condition) {
        if (entry.is_string() && entry == "exit") {
            if (!exitAllowed) return Fail(path, "\"exit\" only makes sense in a transition");
            condition.kind = AnimatorCondition::Kind::Exit;
            return true;
        }
        if (!entry.is_object()) return Fail(path, "a condition is \"exit\" or an object naming a parameter");
        if (!Keys(entry, path, {"parameter", "equals", "above", "below"})) return false;
        std::string name;
        if (!entry.contains("parameter")) return Fail(path, "missing \"parameter\"");
        if (!String(entry["parameter"], path + ".parameter", name)) return false;
        condition.parameter = controller.FindParameter(name);
        if (condition.parameter < 0) return Fail(path, "unknown parameter " + Quoted(name));
        const int tests = int(entry.contains("equals")) + int(entry.contains("above")) + int(entry.contains("below"));
        if (tests != 1) return Fail(path, "a condition has exactly one of \"equals\", \"above\", \"below\"");

        const bool isBool = controller.parameters[condition.parameter].type == AnimatorParameter::Type::Bool;
        if (entry.contains("equals")) {
            if (!isBool) return Fail(path, "parameter " + Quoted(name) + " is a float: compare it with above or below");
            if (!entry["equals"].is_boolean()) return Fail(path + ".equals", "must be true or false");
            condition.kind = AnimatorCondition::Kind::BoolIs;
            condition.value = entry["equals"].get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (isBool) return Fail(path, "parameter " + Quoted(name) + " is a bool: compare it with equals");
        const bool above = entry.contains("above");
        condition.kind = above ? AnimatorCondition::Kind::FloatAbove : AnimatorCondition::Kind::FloatBelow;
        return Number(entry[above ? "above" : "below"], path + (above ? ".above" : ".below"), condition.value);
    }

    bool Behaviour(const json& entry, const std::string& path, AnimatorStateDef& state) {
        if (!entry.is_object()) return Fail(path, "a behaviour is an object with a \"type\"");
        std::string type;
        if (!entry.contains("type")) return Fail(path, "missing \"type\"");
        if (!String(entry["type"], path + ".type", type)) return false;
        auto& types = BehaviourTypes();
        auto found = types.find(type);
        if (found == types.end()) return Fail(path, "unknown behaviour type " + Quoted(type));
        std::unique_ptr<StateBehaviour> made;
        try {
            made = found->second(entry);
        } catch (const std::exception& e) {
            return Fail(path, "behaviour " + Quoted(type) + ": " + e.what());
        }
        if (!made) return Fail(path, "behaviour " + Quoted(type) + " refused its settings " + entry.dump());
        state.behaviours.push_back(std::shared_ptr<const StateBehaviour>(std::move(made)));
        return true;
    }

    std::string_view source;
    std::string& error;
    const PoseNames& poses;
};

}  // namespace

// --- Controller ------------------------------------------------------------------------------------------------

int AnimatorLayerDef::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

void AnimatorController::RegisterBehaviour(std::string typeName, StateBehaviourFactory factory) {
    BehaviourTypes()[std::move(typeName)] = std::move(factory);
}

bool AnimatorController::HasBehaviour(std::string_view typeName) {
    const auto& types = BehaviourTypes();
    return types.find(typeName) != types.end();
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& content,
                                                                       std::string_view sourceName, std::string& error,
                                                                       const PoseNames& poses) {
    error.clear();
    return Parser(sourceName, error, poses).Controller(content);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path, std::string& error,
                                                                   const PoseNames& poses) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return nullptr;
    }
    nlohmann::json content;
    try {
        content = nlohmann::json::parse(file);
    } catch (const nlohmann::json::exception& e) {
        error = path + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    return FromJson(content, path, error, poses);
}

bool AnimatorController::FirstReport(std::string_view kind, std::string_view subject) const {
    // Stored as "kind:subject"; compared piecewise so a repeated report builds no string.
    for (const std::string& entry : reported) {
        if (entry.size() == kind.size() + 1 + subject.size() && std::string_view(entry).starts_with(kind) &&
            entry[kind.size()] == ':' && std::string_view(entry).ends_with(subject)) {
            return false;
        }
    }
    std::string entry(kind);
    entry += ':';
    entry += subject;
    reported.push_back(std::move(entry));
    return true;
}

// --- Animator --------------------------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      values(other.values),
      speed(other.speed),
      realTime(other.realTime) {
    layers.resize(other.layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerState& from = other.layers[i];
        LayerState& to = layers[i];
        to.state = from.state;
        to.cycles = from.cycles;
        to.elapsed = from.elapsed;
        to.weight = from.weight;
        to.behaviours.resize(from.behaviours.size());
        // The clone's behaviours are copies of the original's instances, so their own state comes along.
        for (size_t s = 0; s < from.behaviours.size(); ++s) {
            for (const auto& behaviour : from.behaviours[s]) to.behaviours[s].push_back(behaviour->Clone());
        }
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> value) {
    controller = std::move(value);
    values.clear();
    layers.clear();
    if (!controller) return;
    for (const AnimatorParameter& parameter : controller->parameters) values.push_back(parameter.defaultValue);
    layers.resize(controller->layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const AnimatorLayerDef& def = controller->layers[i];
        LayerState& layer = layers[i];
        layer.weight = def.defaultWeight;
        layer.behaviours.resize(def.states.size());
        for (size_t s = 0; s < def.states.size(); ++s) {
            for (const auto& prototype : def.states[s].behaviours) layer.behaviours[s].push_back(prototype->Clone());
        }
    }
    for (size_t i = 0; i < layers.size(); ++i) Enter(static_cast<int>(i), controller->layers[i].defaultState);
}

void Animator::Play(std::string_view state, int layer) {
    if (!controller) {
        if (!reportedNoController) {
            reportedNoController = true;
            LogWarning("Animator: cannot play \"%.*s\": no controller", static_cast<int>(state.size()), state.data());
        }
        return;
    }
    int stateIndex = -1;
    int found = layer;
    if (layer >= 0) {
        if (!ValidLayer(layer, "Play")) return;
        stateIndex = controller->layers[layer].FindState(state);
    } else {
        for (found = 0; found < LayerCount(); ++found) {
            stateIndex = controller->layers[found].FindState(state);
            if (stateIndex >= 0) break;
        }
    }
    if (stateIndex < 0) {
        if (controller->FirstReport("state", state)) {
            if (layer >= 0) {
                LogWarning("%s: no state \"%.*s\" on layer %d to play", controller->name.c_str(),
                           static_cast<int>(state.size()), state.data(), layer);
            } else {
                LogWarning("%s: no state \"%.*s\" to play", controller->name.c_str(), static_cast<int>(state.size()),
                           state.data());
            }
        }
        return;
    }
    Enter(found, stateIndex);
}

void Animator::Enter(int layer, int state) {
    LayerState& current = layers[layer];
    if (current.entering) {
        // A behaviour asked for another state: it is entered once the running exits and enters are through, so
        // every state's exit still follows its own enter.
        current.pending = state;
        return;
    }
    current.entering = true;
    for (int chained = 0; state >= 0; ++chained) {
        if (chained == kMaxChainedEntries) {
            if (controller->FirstReport("chain", controller->layers[layer].states[state].name)) {
                LogWarning("%s: state behaviours keep playing other states; stopped before \"%s\"",
                           controller->name.c_str(), controller->layers[layer].states[state].name.c_str());
            }
            break;
        }
        current.pending = -1;
        if (current.state >= 0) {
            for (auto& behaviour : current.behaviours[current.state]) behaviour->OnStateExit(*this, layer);
        }
        current.state = state;
        current.cycles = 0.0;
        current.elapsed = 0.0;
        for (auto& behaviour : current.behaviours[state]) behaviour->OnStateEnter(*this, layer);
        state = current.pending;
    }
    current.pending = -1;
    current.entering = false;
}

const AnimatorStateDef* Animator::CurrentDef(int layer) const {
    if (layer < 0 || layer >= LayerCount() || layers[layer].state < 0) return nullptr;
    return &controller->layers[layer].states[layers[layer].state];
}

bool Animator::Holds(const AnimatorCondition& condition, double cycles) const {
    switch (condition.kind) {
        case AnimatorCondition::Kind::Exit: return cycles >= 1.0 - kEndSlack;
        case AnimatorCondition::Kind::BoolIs: return (values[condition.parameter] != 0.0f) == (condition.value != 0.0f);
        case AnimatorCondition::Kind::FloatAbove: return values[condition.parameter] > condition.value;
        case AnimatorCondition::Kind::FloatBelow: return values[condition.parameter] < condition.value;
    }
    return false;
}

const AnimatorVariant* Animator::ChosenVariant(const AnimatorStateDef& state) const {
    for (const AnimatorVariant& variant : state.variants) {
        bool all = true;
        // Variants never test "exit", so the state's progress does not matter here.
        for (const AnimatorCondition& condition : variant.conditions) all = all && Holds(condition, 0.0);
        if (all) return &variant;
    }
    return nullptr;
}

void Animator::Advance(float seconds) {
    if (!controller || !(seconds > 0.0f)) return;
    for (size_t i = 0; i < layers.size(); ++i) {
        const int layer = static_cast<int>(i);
        const AnimatorStateDef* def = CurrentDef(layer);
        if (!def) continue;
        const AnimatorVariant* variant = ChosenVariant(*def);
        LayerState& current = layers[i];
        current.cycles += static_cast<double>(seconds) / (variant ? variant->length : def->length);
        current.elapsed += seconds;
        for (const AnimatorTransition& transition : def->transitions) {
            bool all = true;
            for (const AnimatorCondition& condition : transition.conditions) {
                all = all && Holds(condition, current.cycles);
            }
            if (all) {
                Enter(layer, transition.target);
                break;
            }
        }
    }
}

void Animator::OnLateFrame() {
    const float seconds = realTime ? Time::UnscaledDelta() : Time::Delta();
    Advance(seconds * (speed > 0.0f ? speed : 0.0f));
}

bool Animator::IsPlaying(std::string_view state, int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    return def && def->name == state;
}

std::string_view Animator::CurrentStateName(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    return def ? std::string_view(def->name) : std::string_view();
}

float Animator::CurrentStateLength(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return 0.0f;
    const AnimatorVariant* variant = ChosenVariant(*def);
    return variant ? variant->length : def->length;
}

float Animator::StateTime(int layer) const {
    return CurrentDef(layer) ? static_cast<float>(layers[layer].elapsed) : 0.0f;
}

float Animator::NormalizedTime(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return 0.0f;
    const double cycles = layers[layer].cycles;
    if (!def->loop) return cycles >= 1.0 - kEndSlack ? 1.0f : static_cast<float>(cycles);
    return static_cast<float>(cycles - std::floor(cycles));
}

std::string_view Animator::CurrentVariantName(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return {};
    const AnimatorVariant* variant = ChosenVariant(*def);
    return variant ? std::string_view(variant->name) : std::string_view(def->name);
}

int Animator::CurrentPose(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return -1;
    const AnimatorVariant* variant = ChosenVariant(*def);
    return variant && variant->poseId >= 0 ? variant->poseId : def->poseId;
}

int Animator::CurrentVariant(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return -1;
    const AnimatorVariant* variant = ChosenVariant(*def);
    return variant ? static_cast<int>(variant - def->variants.data()) : -1;
}

int Animator::ParameterIndex(std::string_view parameter, AnimatorParameter::Type type) const {
    if (!controller) {
        if (!reportedNoController) {
            reportedNoController = true;
            LogWarning("Animator: no controller, so no parameter \"%.*s\"", static_cast<int>(parameter.size()),
                       parameter.data());
        }
        return -1;
    }
    const int index = controller->FindParameter(parameter);
    if (index < 0) {
        if (controller->FirstReport("parameter", parameter)) {
            LogWarning("%s: no parameter \"%.*s\"", controller->name.c_str(), static_cast<int>(parameter.size()),
                       parameter.data());
        }
        return -1;
    }
    if (controller->parameters[index].type != type) {
        if (controller->FirstReport("parameter type", parameter)) {
            LogWarning("%s: parameter \"%.*s\" is a %s, not a %s", controller->name.c_str(),
                       static_cast<int>(parameter.size()), parameter.data(),
                       type == AnimatorParameter::Type::Float ? "bool" : "float",
                       type == AnimatorParameter::Type::Float ? "float" : "bool");
        }
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view parameter, float value) {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Float);
    if (index >= 0) values[index] = value;
}

float Animator::GetFloat(std::string_view parameter) const {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Float);
    return index >= 0 ? values[index] : 0.0f;
}

void Animator::SetBool(std::string_view parameter, bool value) {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Bool);
    if (index >= 0) values[index] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view parameter) const {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Bool);
    return index >= 0 && values[index] != 0.0f;
}

bool Animator::ValidLayer(int layer, const char* operation) const {
    if (layer >= 0 && layer < LayerCount()) return true;
    const std::string subject = std::to_string(layer);  // only reached by a mistake in the calling code
    if (!controller) {
        if (!reportedNoController) {
            reportedNoController = true;
            LogWarning("Animator: %s on layer %d: no controller", operation, layer);
        }
    } else if (controller->FirstReport("layer", subject)) {
        LogWarning("%s: %s on layer %d, which does not exist", controller->name.c_str(), operation, layer);
    }
    return false;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!ValidLayer(layer, "SetLayerWeight")) return;
    // Written so that NaN ends up as 0.
    layers[layer].weight = weight > 0.0f ? (weight < 1.0f ? weight : 1.0f) : 0.0f;
}

float Animator::GetLayerWeight(int layer) const {
    if (!ValidLayer(layer, "GetLayerWeight")) return 0.0f;
    return layers[layer].weight;
}

}  // namespace lr
