#pragma once
// Animation controllers as content, and the Animator component that plays them.
//
// A controller (assets/animation/*.json; the format is in docs/content.md) has float and boolean parameters and
// one or more layers. Each layer has named states with a length in seconds and a loop flag, a default state, a
// default weight (0..1) and transitions. A transition leaves a state when all of its conditions hold: "exit" (the
// state has played its whole length once; a non-looping state then holds its last pose until something leaves
// it), a boolean parameter equal to a value, a float parameter above or below a value. The first matching
// transition of the current state wins; transitions are checked once per update.
//
// A state may have variants: alternatives with their own names and lengths, each chosen while its conditions on the
// parameters hold (the first match wins, otherwise the state itself). The game picks a variant by writing a
// parameter, for example a random number written by a behaviour on entering the state.
//
// A state, and a variant, may name the figure pose it shows ("pose"): one of the poses the game registered, which
// the reader is given (PoseNames) and resolves to ids, so an unknown pose is a load error and drawing a frame matches
// no names. A variant without a pose shows its state's. A figure is posed from its controller's first layer, so a
// figure's controller is read with every state of that layer naming a pose.
//
// States may carry behaviours, named by type in the content and made by a factory the game registers (for
// example "StateEnter"); they are called on entering and leaving the state.
//
// The Animator advances in its after-frame hook, after every frame hook, routine and delayed call of the frame
// has had its chance to play a state or set a parameter: by game time times its speed, or by real time times its
// speed in real-time mode. A disabled Animator, or one at speed 0, stands still.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"

namespace lr {

class Animator;

// Called on entering and leaving the state it is attached to. Each Animator gets its own instances, cloned from
// the controller's prototypes. A behaviour may play states and set parameters on the Animator; it must not change
// the Animator's controller.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, int /*layer*/) {}
    virtual std::unique_ptr<StateBehaviour> Clone() const = 0;
};

// Makes a behaviour from its content entry (the JSON object that names its type, with its own settings). Bad
// settings, a key it does not know among them: return null or throw a std::exception whose message says what is
// wrong (reading the entry with a ContentReader, platform/content/ContentReader.h, gives such messages).
using StateBehaviourFactory = std::function<std::unique_ptr<StateBehaviour>(const nlohmann::json& settings)>;

struct AnimatorParameter {
    enum class Type { Float, Bool };
    std::string name;
    Type type = Type::Float;
    float defaultValue = 0.0f;  // bools: 0 or 1
};

struct AnimatorCondition {
    enum class Kind { Exit, BoolIs, FloatAbove, FloatBelow };
    Kind kind = Kind::Exit;
    int parameter = -1;  // index into the controller's parameters; -1 for Exit
    float value = 0.0f;  // BoolIs: 0 or 1; FloatAbove/FloatBelow: the threshold (strict comparison)
};

struct AnimatorTransition {
    int target = -1;                            // state index on the same layer
    std::vector<AnimatorCondition> conditions;  // all must hold; never empty
};

// An alternative of a state, shown while its conditions (never "exit") hold.
struct AnimatorVariant {
    std::string name;
    std::string pose;     // the figure pose it shows; empty: the state's
    int poseId = -1;      // resolved by the reader (PoseNames), -1 when it names none or was not resolved
    float length = 1.0f;  // seconds at speed 1
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorStateDef {
    std::string name;
    std::string pose;     // the figure pose it shows; empty: none
    int poseId = -1;      // resolved by the reader (PoseNames), -1 when it names none or was not resolved
    float length = 1.0f;  // seconds at speed 1; always above 0
    bool loop = true;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorVariant> variants;                          // first match wins
    std::vector<std::shared_ptr<const StateBehaviour>> behaviours;  // prototypes, cloned per Animator
};

struct AnimatorLayerDef {
    std::string name;
    float defaultWeight = 1.0f;  // 0..1
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    // Index of the state, or -1.
    int FindState(std::string_view stateName) const;
};

// The figure poses content may name, as the reader is given them.
struct PoseNames {
    // The id of a pose name, or -1 when no pose has that name. Empty: pose names are kept but not resolved.
    std::function<int(std::string_view)> find;
    // Every state of the first layer must name a pose: the controller of a figure.
    bool required = false;
};

class AnimatorController {
public:
    std::string name;
    std::string source;  // where it was read from, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;

    // Index of the parameter, or -1.
    int FindParameter(std::string_view parameterName) const;

    // Registers a behaviour type by the name content uses for it, replacing an earlier registration of that name.
    // The table of behaviour types is process-wide, like the object registry.
    static void RegisterBehaviour(std::string name, StateBehaviourFactory factory);
    static bool HasBehaviour(std::string_view name);
    // Parses a controller, resolving its pose names with `poses`. On bad content (an unknown pose among it) returns
    // null and sets `error` to one message naming `source`, the entry (for example
    // "layers[0].states[3].transitions[1]") and what is wrong.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& content, std::string_view source,
                                                              std::string& error, const PoseNames& poses = {});
    // Parses a controller from its text, with the checks of every content file (docs/content.md): nesting, keys
    // named twice, the ranges of numbers.
    static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string_view source,
                                                              std::string& error, const PoseNames& poses = {});
    // Reads and parses a file; a missing file or bad JSON is reported the same way.
    static std::shared_ptr<const AnimatorController> Load(const std::string& path, std::string& error,
                                                          const PoseNames& poses = {});

    // Whether the mistake `kind` about `subject` has not been reported for this controller yet (and records it).
    // Keeps a mistake that is repeated every frame, such as playing an unknown state, to one log line; asking
    // again about a reported one does not allocate.
    bool FirstReport(std::string_view kind, std::string_view subject) const;

private:
    mutable std::vector<std::string> reported;
};

class Animator final : public Component {
public:
    Animator() = default;
    // Copies the controller, the current states, times, weights and parameter values, and clones the behaviours.
    Animator(const Animator& other);

    // Puts every layer in its default state at its default weight, parameters at their defaults, and calls the
    // default states' enter behaviours. Null leaves the Animator with nothing to play.
    void SetController(std::shared_ptr<const AnimatorController> value);
    const AnimatorController* Controller() const { return controller.get(); }

    // Playback speed factor; 0 freezes the animation where it stands, negative values play as 0.
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    // Real-time mode advances by real time, so the animation keeps playing while the time scale is 0.
    bool RealTimeUpdate() const { return realTime; }
    void SetRealTimeUpdate(bool value) { realTime = value; }

    // Plays a state by name from its start, on `layer`, or on the first layer that has it when layer < 0. The
    // old state's exit behaviours run, then the new state's enter behaviours, at once; playing the current state
    // restarts it the same way. An unknown name is logged once and ignored.
    void Play(std::string_view state, int layer = -1);
    bool IsPlaying(std::string_view state, int layer = 0) const;
    std::string_view CurrentStateName(int layer = 0) const;
    // Length in seconds (at speed 1) of what the current state on `layer` shows now: its variant's or its own.
    float CurrentStateLength(int layer = 0) const;
    // Seconds of animation time since the current state on `layer` was entered.
    float StateTime(int layer = 0) const;
    // Where the current pose is within its length: 0..1, wrapping for looping states, held at 1 for others.
    float NormalizedTime(int layer = 0) const;
    // What shows now on `layer`: the chosen variant's name, or the state's name.
    std::string_view CurrentVariantName(int layer = 0) const;
    // The figure pose shown now on `layer`, as the id its name was resolved to: the chosen variant's, else the
    // state's; -1 when neither names one (or the controller was read without PoseNames).
    int CurrentPose(int layer = 0) const;
    // Index of the chosen variant of the current state, or -1 for the state's own pose.
    int CurrentVariant(int layer = 0) const;

    // Unknown names, and a float read or written as a bool or the other way round, are logged once and ignored
    // (reads give 0 / false).
    void SetFloat(std::string_view parameter, float value);
    float GetFloat(std::string_view parameter) const;
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;

    // Weights are clamped to 0..1. An unknown layer is logged once and ignored (reads give 0).
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int LayerCount() const { return static_cast<int>(layers.size()); }

    // Advances every layer by `seconds` of animation time (speed and time scale already applied): state time, the
    // end of the state, then at most one transition per layer. The next state starts from its beginning.
    void Advance(float seconds);

    void OnLateFrame() override;

private:
    struct LayerState {
        int state = -1;
        double cycles = 0.0;   // lengths played since entering (grows past 1 for looping states)
        double elapsed = 0.0;  // animation seconds since entering
        float weight = 1.0f;
        bool entering = false;  // inside Enter: a Play from a behaviour waits in `pending`
        int pending = -1;
        std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;  // per state
    };
    const AnimatorStateDef* CurrentDef(int layer) const;
    const AnimatorVariant* ChosenVariant(const AnimatorStateDef& state) const;
    // `cycles`: lengths the current state has played, for "exit".
    bool Holds(const AnimatorCondition& condition, double cycles) const;
    void Enter(int layer, int state);
    // The parameter's index if it exists and has `type`; otherwise logs once and returns -1.
    int ParameterIndex(std::string_view parameter, AnimatorParameter::Type type) const;
    bool ValidLayer(int layer, const char* operation) const;

    std::shared_ptr<const AnimatorController> controller;
    std::vector<float> values;  // parameter values, bools as 0/1
    std::vector<LayerState> layers;
    float speed = 1.0f;
    bool realTime = false;
    mutable bool reportedNoController = false;
};

}  // namespace lr
