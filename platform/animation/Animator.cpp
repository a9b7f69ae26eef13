/*
 * Turns JSON descriptions of layered state machines into shared, read-only controllers, and runs
 * them per object. A parser checks the content in dependency order and replaces names by indices,
 * so playback reads parameters by position. Each animator keeps its own parameter values, layer
 * progress and cloned behaviours, while the controller holds the definitions and the list of
 * mistakes already logged. Every late frame adds time to each layer's current state, tests its
 * transitions and enters the target of the first that holds. Behaviour types must be registered
 * before a controller that names them is parsed.
 */
#include "platform/animation/Animator.h"

#include <cmath>
#include <exception>
#include <map>
#include <utility>

#include "platform/content/ContentReader.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace lr {
namespace {

// A behaviour that plays another state from its enter hook could ping-pong for ever; past this many chained entries
// in one Play the chain is cut.
constexpr int kMaxChainedEntries = 16;
// Accumulated frame times land a hair short of a whole length; this much short still counts as the end.
constexpr double kEndSlack = 1e-6;

// The table is created on first use, so a registration made during static initialisation works
// whatever order the source files are initialised in. The transparent comparator lets a
// string_view be looked up without building a string.
std::map<std::string, StateBehaviourFactory, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateBehaviourFactory, std::less<>> types;
    return types;
}

// These caps go to the reader's Name and List calls, so content beyond them is refused while it is
// being read. kMaxStates also limits the variants of one state.
constexpr size_t kMaxNameBytes = 128;  // names of controllers, parameters, layers, states and poses
constexpr size_t kMaxParameters = 64;
constexpr size_t kMaxLayers = 16;
constexpr size_t kMaxStates = 256;  // of one layer
constexpr size_t kMaxTransitions = 64;
constexpr size_t kMaxConditions = 16;
constexpr size_t kMaxBehaviours = 16;
// Lengths in seconds at speed 1; the longest shipped state lasts 2 s.
constexpr Range kLength = Above(0.0, 3600.0, "length must be above 0 seconds and at most 3600");
// Values of float parameters in defaults and conditions.
constexpr Range kParameterValue{-1.0e6, 1.0e6};

// Reads one controller, stopping at the first mistake with a message naming the source, the entry and the fault.
// Every later step leans on what the earlier ones found (state and parameter indices), so each returns false at
// once when anything is wrong.
class Parser {
public:
    // Keeps references only, so the reader and the pose lookup must outlive the parser.
    Parser(ContentReader& contentReader, const PoseNames& poseNames) : reader(contentReader), poses(poseNames) {}

    // The source serves as the name until the content supplies one, so log messages can still
    // identify a controller without a name. Some steps leave a mistake recorded in the reader
    // without returning false, which is why the reader is asked again before the controller is
    // handed out.
    std::shared_ptr<AnimatorController> Controller() {
        auto controller = std::make_shared<AnimatorController>();
        controller->source = reader.Source();
        controller->name = reader.Source();
        if (!Read(*controller) || !reader.Ok()) return nullptr;
        return controller;
    }

private:
    // Parameters are read before layers because conditions are resolved against the parameters
    // already stored in the controller. Read the other way round, every condition would fail with
    // an unknown parameter.
    bool Read(AnimatorController& controller) {
        const ContentEntry root = reader.Top();
        if (!reader.Ok()) return false;
        if (!root.IsObject()) return root.Fail("a controller is a JSON object");
        if (!root.Object({"name", "parameters", "layers"})) return false;
        controller.name = root["name"].Name(controller.name, kMaxNameBytes);

        // The parameter list may be absent or empty, whereas at least one layer is demanded below.
        const ContentEntry parameters = root["parameters"];
        const size_t parameterCount = parameters.List(0, kMaxParameters);
        for (size_t i = 0; i < parameterCount; ++i) {
            if (!Parameter(parameters[i], controller)) return false;
        }

        const ContentEntry layers = root.Need("layers");
        const size_t layerCount = layers.List(1, kMaxLayers);
        if (!reader.Ok()) return false;
        for (size_t i = 0; i < layerCount; ++i) {
            if (!Layer(layers[i], controller)) return false;
        }
        return reader.Ok();
    }

    // Appends one parameter. Its position in the list becomes its identity: conditions store that
    // index, and each animator keeps the current value at the same index, so the order must not
    // change after parsing.
    bool Parameter(const ContentEntry& entry, AnimatorController& controller) {
        if (!entry.IsObject()) return entry.Fail("a parameter is an object");
        if (!entry.Object({"name", "type", "default"})) return false;
        AnimatorParameter parameter;
        parameter.name = entry.Need("name").Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        // Lookup returns the first match, so a second parameter of the same name could never be
        // reached.
        if (controller.FindParameter(parameter.name) >= 0) {
            return entry.Fail("duplicate parameter name " + Quoted(parameter.name));
        }
        const ContentEntry type = entry.Need("type");
        const std::string typeName = type.String({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        if (typeName == "float") {
            parameter.type = AnimatorParameter::Type::Float;
        } else if (typeName == "bool") {
            parameter.type = AnimatorParameter::Type::Bool;
        } else {
            return type.Fail("unknown parameter type " + Quoted(typeName) + " (float or bool)");
        }
        // Defaults share one float field for both types: true becomes 1, false becomes 0. A
        // missing default means false or 0, but a bool parameter given a number such as 1 is
        // refused rather than converted.
        const ContentEntry value = entry["default"];
        if (parameter.type == AnimatorParameter::Type::Bool) {
            if (value.Exists() && !value.IsFlag()) return value.Fail("a bool parameter's default is true or false");
            parameter.defaultValue = value.Flag(false) ? 1.0f : 0.0f;
        } else {
            parameter.defaultValue = value.Number(kParameterValue, 0.0f);
        }
        if (!reader.Ok()) return false;
        controller.parameters.push_back(std::move(parameter));
        return true;
    }

    // Builds the layer in a local and appends it only when complete. Until then controller.layers
    // holds just the earlier layers, which is what the duplicate check and the test for the first
    // layer depend on.
    bool Layer(const ContentEntry& entry, AnimatorController& controller) {
        if (!entry.IsObject()) return entry.Fail("a layer is an object");
        if (!entry.Object({"name", "weight", "default", "states"})) return false;
        AnimatorLayerDef layer;
        layer.name = entry.Need("name").Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        for (const AnimatorLayerDef& other : controller.layers) {
            if (other.name == layer.name) return entry.Fail("duplicate layer name " + Quoted(layer.name));
        }
        layer.defaultWeight = entry["weight"].Number({0.0, 1.0}, layer.defaultWeight);
        const ContentEntry states = entry.Need("states");
        const size_t stateCount = states.List(1, kMaxStates);
        if (!reader.Ok()) return false;

        // Names first, so transitions can name states further down the list.
        for (size_t i = 0; i < stateCount; ++i) {
            const ContentEntry stateEntry = states[i];
            if (!stateEntry.IsObject()) return stateEntry.Fail("a state is an object");
            AnimatorStateDef state;
            state.name = stateEntry.Need("name").Name({}, kMaxNameBytes);
            if (!reader.Ok()) return false;
            if (layer.FindState(state.name) >= 0) return stateEntry.Fail("duplicate state name " + Quoted(state.name));
            layer.states.push_back(std::move(state));
        }
        // A figure is posed from the first layer.
        const bool posed = poses.required && controller.layers.empty();
        // The second pass fills in the states created above. The vector no longer grows here, so
        // the reference to each state stays valid while the same layer is searched for transition
        // targets.
        for (size_t i = 0; i < stateCount; ++i) {
            if (!State(states[i], controller, layer, posed, layer.states[i])) return false;
        }

        // Resolved after the states exist, since the name becomes an index into them. Without this
        // entry the layer keeps the default state index that its definition starts with.
        if (const ContentEntry defaultState = entry["default"]; defaultState.Exists()) {
            const std::string name = defaultState.Name({}, kMaxNameBytes);
            if (!reader.Ok()) return false;
            layer.defaultState = layer.FindState(name);
            if (layer.defaultState < 0) return defaultState.Fail("unknown default state " + Quoted(name));
        }
        controller.layers.push_back(std::move(layer));
        return true;
    }

    bool State(const ContentEntry& entry, const AnimatorController& controller, const AnimatorLayerDef& layer,
               bool posed, AnimatorStateDef& state) {
        if (!entry.Object({"name", "pose", "length", "loop", "transitions", "variants", "behaviours"})) return false;
        if (!Pose(entry, posed, state.pose, state.poseId)) return false;
        // Must be read before the variants, which take this length when they give none of their
        // own.
        state.length = entry.Need("length").Number(kLength, state.length);
        // Required: a death pose that silently loops, or a dodge that never ends, is worse than a refused file.
        state.loop = entry.Need("loop").Flag(state.loop);
        if (!reader.Ok()) return false;

        // List order is priority: when several transitions hold on the same update, playback takes
        // the first.
        const ContentEntry transitions = entry["transitions"];
        const size_t transitionCount = transitions.List(0, kMaxTransitions);
        for (size_t i = 0; i < transitionCount; ++i) {
            AnimatorTransition transition;
            if (!Transition(transitions[i], controller, layer, transition)) return false;
            state.transitions.push_back(std::move(transition));
        }
        const ContentEntry variants = entry["variants"];
        const size_t variantCount = variants.List(0, kMaxStates);
        for (size_t i = 0; i < variantCount; ++i) {
            AnimatorVariant variant;
            // Preset with the state's length, which is then the fallback when the variant is read.
            // In a state of 2 seconds, a variant without "length" also lasts 2 seconds.
            variant.length = state.length;
            if (!Variant(variants[i], controller, variant)) return false;
            state.variants.push_back(std::move(variant));
        }
        const ContentEntry behaviours = entry["behaviours"];
        const size_t behaviourCount = behaviours.List(0, kMaxBehaviours);
        for (size_t i = 0; i < behaviourCount; ++i) {
            if (!Behaviour(behaviours[i], state)) return false;
        }
        return reader.Ok();
    }

    // The target is looked up in the same layer only, so a transition cannot lead into another
    // layer. It may name its own state, which then restarts.
    bool Transition(const ContentEntry& entry, const AnimatorController& controller, const AnimatorLayerDef& layer,
                    AnimatorTransition& transition) {
        if (!entry.IsObject()) return entry.Fail("a transition is an object");
        if (!entry.Object({"to", "when"})) return false;
        const std::string target = entry.Need("to").Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        transition.target = layer.FindState(target);
        if (transition.target < 0) return entry.Fail("unknown target state " + Quoted(target));
        return Conditions(entry, controller, true, transition.conditions);
    }

    // A variant replaces the pose and length of its state while its conditions hold. Its pose is
    // optional, even on a layer where states must have one, because the state's pose is used
    // instead. "exit" is refused since variants are tested with a progress of 0, where it could
    // not hold.
    bool Variant(const ContentEntry& entry, const AnimatorController& controller, AnimatorVariant& variant) {
        if (!entry.IsObject()) return entry.Fail("a variant is an object");
        if (!entry.Object({"name", "pose", "length", "when"})) return false;
        variant.name = entry.Need("name").Name({}, kMaxNameBytes);
        if (!Pose(entry, false, variant.pose, variant.poseId)) return false;
        variant.length = entry["length"].Number(kLength, variant.length);
        if (!reader.Ok()) return false;
        return Conditions(entry, controller, false, variant.conditions);
    }

    // The "pose" of a state or a variant, when it has one: its name, resolved to an id when the reader has poses.
    bool Pose(const ContentEntry& entry, bool required, std::string& name, int& id) {
        const ContentEntry pose = entry["pose"];
        if (!pose.Exists()) {
            return required ? entry.FailAt("pose", "missing (every state a figure is posed from names its pose)")
                            : reader.Ok();
        }
        // The name is stored even when no lookup was supplied; the id then keeps its initial value
        // and nothing is checked against known poses.
        name = pose.Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        if (!poses.find) return true;
        id = poses.find(name);
        if (id < 0) return pose.Fail("unknown pose " + Quoted(name));
        return true;
    }

    // All conditions in the list must hold together. An alternative is written as a second
    // transition or variant with its own list.
    bool Conditions(const ContentEntry& owner, const AnimatorController& controller, bool exitAllowed,
                    std::vector<AnimatorCondition>& out) {
        // Without a condition a transition would fire on every update and a variant would hide the state's pose.
        const ContentEntry list = owner.Need("when");
        if (!reader.Ok()) return false;
        // Tested separately so that a wrong type and an empty array share one clear message; the
        // call below then enforces the upper limit.
        if (!list.IsList() || list.List() == 0) return list.Fail("must be a non-empty array of conditions");
        const size_t count = list.List(1, kMaxConditions);
        for (size_t i = 0; i < count; ++i) {
            AnimatorCondition condition;
            if (!Condition(list[i], controller, exitAllowed, condition)) return false;
            out.push_back(condition);
        }
        return reader.Ok();
    }

    // Accepts either the string "exit" or an object that compares one parameter. Parameter names
    // become indices here, so playback never searches for them and can rely on the index being in
    // range.
    bool Condition(const ContentEntry& entry, const AnimatorController& controller, bool exitAllowed,
                   AnimatorCondition& condition) {
        if (entry.IsString() && entry.String() == "exit") {
            if (!exitAllowed) return entry.Fail("\"exit\" only makes sense in a transition");
            condition.kind = AnimatorCondition::Kind::Exit;
            return true;
        }
        if (!entry.IsObject()) return entry.Fail("a condition is \"exit\" or an object naming a parameter");
        if (!entry.Object({"parameter", "equals", "above", "below"})) return false;
        const std::string name = entry.Need("parameter").Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        condition.parameter = controller.FindParameter(name);
        if (condition.parameter < 0) return entry.Fail("unknown parameter " + Quoted(name));
        const ContentEntry equals = entry["equals"], above = entry["above"], below = entry["below"];
        // Counts the comparisons present. An object with both "above" and "below" counts 2 and is
        // refused; a range such as 1 to 3 takes two conditions in the list, one above 1 and one
        // below 3.
        if (int(equals.Exists()) + int(above.Exists()) + int(below.Exists()) != 1) {
            return entry.Fail("a condition has exactly one of \"equals\", \"above\", \"below\"");
        }

        // The parameter's type decides which comparison is legal, so a mismatch is reported when
        // the content is loaded and playback can compare values without looking at types.
        const bool isBool = controller.parameters[condition.parameter].type == AnimatorParameter::Type::Bool;
        if (equals.Exists()) {
            if (!isBool) return entry.Fail("parameter " + Quoted(name) + " is a float: compare it with above or below");
            if (!equals.IsFlag()) return equals.Fail("must be true or false");
            condition.kind = AnimatorCondition::Kind::BoolIs;
            condition.value = equals.Flag() ? 1.0f : 0.0f;
            return true;
        }
        if (isBool) return entry.Fail("parameter " + Quoted(name) + " is a bool: compare it with equals");
        // Exactly one of the two exists at this point, so "not above" means below. Both
        // comparisons are strict: a value equal to the limit satisfies neither.
        condition.kind = above.Exists() ? AnimatorCondition::Kind::FloatAbove : AnimatorCondition::Kind::FloatBelow;
        condition.value = (above.Exists() ? above : below).Number(kParameterValue, 0.0f);
        return reader.Ok();
    }

    // Unlike the other entries, the keys are not checked against a fixed list here. The factory
    // receives the whole object, "type" included, and it alone knows which settings its behaviour
    // takes.
    bool Behaviour(const ContentEntry& entry, AnimatorStateDef& state) {
        if (!entry.IsObject()) return entry.Fail("a behaviour is an object with a \"type\"");
        const std::string type = entry.Need("type").Name({}, kMaxNameBytes);
        if (!reader.Ok()) return false;
        auto& types = BehaviourTypes();
        auto found = types.find(type);
        if (found == types.end()) return entry.Fail("unknown behaviour type " + Quoted(type));
        std::unique_ptr<StateBehaviour> made;
        // A factory may refuse its settings by throwing or by returning null. Both become a reader
        // error naming the behaviour type, so a standard exception does not escape from loading.
        try {
            made = found->second(*entry.Json());
        } catch (const std::exception& e) {
            return entry.Fail("behaviour " + Quoted(type) + ": " + e.what());
        }
        if (!made) return entry.Fail("behaviour " + Quoted(type) + " refused its settings");
        // Stored as a constant prototype. Each animator clones it, so what a running behaviour
        // remembers is not shared between objects using the same controller.
        state.behaviours.push_back(std::shared_ptr<const StateBehaviour>(std::move(made)));
        return true;
    }

    ContentReader& reader;
    const PoseNames& poses;
};

}  // namespace

// --- Controller ------------------------------------------------------------------------------------------------

int AnimatorLayerDef::FindState(std::string_view stateName) const {
    // A linear search for an exact, case-sensitive match. The result is a position in states, or
    // -1, and transitions and the running layer store that position.
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// Same contract as FindState, with the position also indexing each animator's values.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

// Registering a name again replaces its factory. Controllers parsed earlier keep the prototypes
// they already hold.
void AnimatorController::RegisterBehaviour(std::string typeName, StateBehaviourFactory factory) {
    BehaviourTypes()[std::move(typeName)] = std::move(factory);
}

bool AnimatorController::HasBehaviour(std::string_view typeName) {
    const auto& types = BehaviourTypes();
    return types.find(typeName) != types.end();
}

namespace {

// Shared end of the loading functions below. A null result comes with the reader's message in
// error; success clears whatever error held before.
std::shared_ptr<const AnimatorController> ParseController(ContentReader& reader, std::string& error,
                                                          const PoseNames& poses) {
    auto controller = Parser(reader, poses).Controller();
    error = controller ? std::string() : reader.Error();
    return controller;
}

}  // namespace

// The loading functions differ only in how they make their reader. It can be a local because the
// parser that borrows it is finished before ParseController returns, and the controller holds no
// reference to it.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& content,
                                                                       std::string_view sourceName, std::string& error,
                                                                       const PoseNames& poses) {
    ContentReader reader = ContentReader::FromJson(content, std::string(sourceName));
    return ParseController(reader, error, poses);
}

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                       std::string_view sourceName, std::string& error,
                                                                       const PoseNames& poses) {
    ContentReader reader = ContentReader::FromText(text, std::string(sourceName));
    return ParseController(reader, error, poses);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path, std::string& error,
                                                                   const PoseNames& poses) {
    ContentReader reader = ContentReader::FromFile(path);
    return ParseController(reader, error, poses);
}

// Returns true the first time a kind and subject are seen, so the caller logs a repeated mistake
// once. The list belongs to the controller, so all animators sharing it also share the reports.
// For "state" and "run" the stored entry is "state:run", 9 characters with the colon at index 5.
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
    // Layers are rebuilt field by field. A clone continues at the original's state, progress and
    // weight without running enter hooks, and a change of state under way in the original is not
    // carried over.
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

// Starts over with the given controller: parameter values return to their defaults and every layer
// to its default state. Old layers are dropped without exit hooks. Null leaves the animator
// without values or layers.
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
            // Behaviours are grouped by state index, in the order the content lists them, which is
            // also the order their hooks run in.
            for (const auto& prototype : def.states[s].behaviours) layer.behaviours[s].push_back(prototype->Clone());
        }
    }
    // A separate loop, because enter hooks receive this animator and may touch other layers. Every
    // layer needs its weight and behaviours in place before the first hook runs.
    for (size_t i = 0; i < layers.size(); ++i) Enter(static_cast<int>(i), controller->layers[i].defaultState);
}

// Enters a state by name at once, ignoring transitions. A negative layer searches the layers in
// order and takes the first that has the state. Playing the state that is already current restarts
// it, exit and enter hooks included. An unknown name leaves the current state running.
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

// Makes every change of state on a layer: Play, transitions and the initial default all come
// through here. The flag is kept per layer, so a hook that plays a state on another layer has it
// entered immediately, while one on its own layer waits in pending.
void Animator::Enter(int layer, int state) {
    LayerState& current = layers[layer];
    if (current.entering) {
        // A behaviour asked for another state: it is entered once the running exits and enters are through, so
        // every state's exit still follows its own enter.
        current.pending = state;
        return;
    }
    current.entering = true;
    // Each round enters one state and then picks up what its hooks asked for. With a limit of 16,
    // the first entry and 15 chained ones run and the next is refused; the last state entered
    // stays current, without an exit hook.
    for (int chained = 0; state >= 0; ++chained) {
        if (chained == kMaxChainedEntries) {
            if (controller->FirstReport("chain", controller->layers[layer].states[state].name)) {
                LogWarning("%s: state behaviours keep playing other states; stopped before \"%s\"",
                           controller->name.c_str(), controller->layers[layer].states[state].name.c_str());
            }
            break;
        }
        // Cleared before the hooks, so that afterwards it holds only a request made in this round.
        // If several hooks ask, the last one wins. A request from an exit hook does not stop the
        // state being entered now; it follows it.
        current.pending = -1;
        if (current.state >= 0) {
            for (auto& behaviour : current.behaviours[current.state]) behaviour->OnStateExit(*this, layer);
        }
        // Changed between the two sets of hooks: exit hooks still see the old state and its time,
        // and enter hooks see the new one at time 0.
        current.state = state;
        current.cycles = 0.0;
        current.elapsed = 0.0;
        for (auto& behaviour : current.behaviours[state]) behaviour->OnStateEnter(*this, layer);
        state = current.pending;
    }
    // A chain that was cut leaves its refused request here, so it is dropped before the layer
    // accepts new entries.
    current.pending = -1;
    current.entering = false;
}

// Returns null for a layer out of range or one with no state, and logs nothing. The query methods
// below build on it and answer with an empty name, 0 or -1 in that case.
const AnimatorStateDef* Animator::CurrentDef(int layer) const {
    if (layer < 0 || layer >= LayerCount() || layers[layer].state < 0) return nullptr;
    return &controller->layers[layer].states[layers[layer].state];
}

// Tests one condition against the current values. Progress is passed in because only "exit" needs
// it: at 0.9999995 cycles it already holds, as the threshold is 0.999999. Progress is not wrapped
// for looping states, so there "exit" holds from the end of the first cycle onwards.
bool Animator::Holds(const AnimatorCondition& condition, double cycles) const {
    switch (condition.kind) {
        case AnimatorCondition::Kind::Exit: return cycles >= 1.0 - kEndSlack;
        case AnimatorCondition::Kind::BoolIs: return (values[condition.parameter] != 0.0f) == (condition.value != 0.0f);
        case AnimatorCondition::Kind::FloatAbove: return values[condition.parameter] > condition.value;
        case AnimatorCondition::Kind::FloatBelow: return values[condition.parameter] < condition.value;
    }
    return false;
}

// Picks the first variant whose conditions all hold, or null for the plain state. Nothing is
// remembered: the choice is made again on each call, so a changed parameter switches the variant
// without entering the state again or running hooks.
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
    // The negated comparison also stops NaN. With no time to add, transitions are not tested
    // either.
    if (!controller || !(seconds > 0.0f)) return;
    // Layers run in order, so a parameter set by a hook on an earlier layer is already seen by
    // later layers in the same update.
    for (size_t i = 0; i < layers.size(); ++i) {
        const int layer = static_cast<int>(i);
        const AnimatorStateDef* def = CurrentDef(layer);
        if (!def) continue;
        const AnimatorVariant* variant = ChosenVariant(*def);
        LayerState& current = layers[i];
        // Progress counts in cycles so that it survives a change of length. In a state of 0.5
        // seconds, 0.1 seconds adds 0.2 cycles; if a variant of 1 second takes over, the same step
        // adds 0.1 to the progress reached so far.
        current.cycles += static_cast<double>(seconds) / (variant ? variant->length : def->length);
        current.elapsed += seconds;
        // Tested after the time is added, so "exit" can fire in the very update that completes the
        // state. At most one transition per layer is taken, and surplus time is lost: a state of 1
        // second that reaches 1.05 hands over to a state starting at 0, not at 0.05.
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
    // A speed that is negative or NaN counts as 0. The animator then stands still, and parameter
    // changes trigger no transitions until the speed is positive again; Play still works.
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

// Follows the variant chosen at this moment, so the answer can change while the state stays the
// same.
float Animator::CurrentStateLength(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return 0.0f;
    const AnimatorVariant* variant = ChosenVariant(*def);
    return variant ? variant->length : def->length;
}

// Seconds since the state was entered, scaled by speed like the time fed to Advance. It keeps
// growing past the end or over loops, and a change of variant does not affect it.
float Animator::StateTime(int layer) const {
    return CurrentDef(layer) ? static_cast<float>(layers[layer].elapsed) : 0.0f;
}

// Progress from 0 to 1. At 2.25 cycles a looping state gives 0.25, while one that does not loop
// stays at 1; the slack makes the latter report exactly 1 as soon as "exit" would hold.
float Animator::NormalizedTime(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return 0.0f;
    const double cycles = layers[layer].cycles;
    if (!def->loop) return cycles >= 1.0 - kEndSlack ? 1.0f : static_cast<float>(cycles);
    return static_cast<float>(cycles - std::floor(cycles));
}

// Falls back to the state's own name when no variant applies, so it is empty only when the layer
// has no state.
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
    // A variant without a resolved pose of its own shows the state's pose.
    return variant && variant->poseId >= 0 ? variant->poseId : def->poseId;
}

int Animator::CurrentVariant(int layer) const {
    const AnimatorStateDef* def = CurrentDef(layer);
    if (!def) return -1;
    const AnimatorVariant* variant = ChosenVariant(*def);
    // ChosenVariant points into this same vector, so the pointer difference is the index. -1
    // stands for both no variant and no state.
    return variant ? static_cast<int>(variant - def->variants.data()) : -1;
}

// Common gate for the setters and getters below: finds the parameter and checks that it has the
// type the caller expects. Each failure gives -1 and is logged once; a missing name and a wrong
// type are separate kinds of report, so one does not silence the other.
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
            // With only two types, a mismatch means the parameter has the other one, so the
            // message needs only the requested type.
            LogWarning("%s: parameter \"%.*s\" is a %s, not a %s", controller->name.c_str(),
                       static_cast<int>(parameter.size()), parameter.data(),
                       type == AnimatorParameter::Type::Float ? "bool" : "float",
                       type == AnimatorParameter::Type::Float ? "float" : "bool");
        }
        return -1;
    }
    return index;
}

// Stores the value as given; the range applied to defaults and conditions in the content is not
// enforced here. Transitions react at the next Advance, not inside this call.
void Animator::SetFloat(std::string_view parameter, float value) {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Float);
    if (index >= 0) values[index] = value;
}

// An unknown or mistyped parameter reads as 0.
float Animator::GetFloat(std::string_view parameter) const {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Float);
    return index >= 0 ? values[index] : 0.0f;
}

// Bools share the float storage as 1 and 0, which is what the BoolIs condition compares.
void Animator::SetBool(std::string_view parameter, bool value) {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Bool);
    if (index >= 0) values[index] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view parameter) const {
    const int index = ParameterIndex(parameter, AnimatorParameter::Type::Bool);
    return index >= 0 && values[index] != 0.0f;
}

// Reports are keyed by the layer number alone. Once Play has complained about layer 7,
// SetLayerWeight on layer 7 of the same controller is refused silently; the operation's name
// appears only in the message.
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

// Limits the weight to 0..1, so 1.5 is stored as 1 and -0.5 as 0. A layer that does not exist is
// ignored.
void Animator::SetLayerWeight(int layer, float weight) {
    if (!ValidLayer(layer, "SetLayerWeight")) return;
    // Written so that NaN ends up as 0.
    layers[layer].weight = weight > 0.0f ? (weight < 1.0f ? weight : 1.0f) : 0.0f;
}

// A missing layer reads as weight 0, the same answer as a layer turned all the way down.
float Animator::GetLayerWeight(int layer) const {
    if (!ValidLayer(layer, "GetLayerWeight")) return 0.0f;
    return layers[layer].weight;
}

}  // namespace lr
