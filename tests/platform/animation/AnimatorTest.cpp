// Animation controllers: the content format and its error messages, and the Animator that plays them.
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

using nlohmann::json;

// Every enter and exit of a "TestRecord" behaviour lands here as "enter:<label>#<own count>" or "exit:<label>".
std::vector<std::string>* behaviourLog = nullptr;

// A probe that writes its enters and exits to the shared log and can then play a state or write a
// parameter from inside the enter call. The count belongs to the instance, so the log also tells
// copies of one behaviour apart.
class RecordingBehaviour : public StateBehaviour {
public:
    explicit RecordingBehaviour(std::string name) : label(std::move(name)) {}
    void OnStateEnter(Animator& animator, int layer) override {
        // Counted before it is logged, so the first entry reads #1. The log line is written before
        // Play, whose own exit and enter lines must come after it.
        ++enters;
        // The log pointer is set just while an AnimatorTest is alive; the shipped-controller tests
        // use this class without one.
        if (behaviourLog) behaviourLog->push_back("enter:" + label + "#" + std::to_string(enters));
        if (!playOnEnter.empty()) animator.Play(playOnEnter, layer);
        if (!setOnEnter.empty()) animator.SetFloat(setOnEnter, valueOnEnter);
    }
    void OnStateExit(Animator&, int) override {
        if (behaviourLog) behaviourLog->push_back("exit:" + label);
    }
    // The copy constructor takes the label, the actions and the count so far, so a clone goes on
    // counting from its source's number.
    std::unique_ptr<StateBehaviour> Clone() const override { return std::make_unique<RecordingBehaviour>(*this); }

    std::string label;
    std::string playOnEnter;  // a behaviour that moves on to another state as soon as its own is entered
    std::string setOnEnter;   // a behaviour that picks a variant, as the runner's StateEnter does
    float valueOnEnter = 0.0f;
    int enters = 0;
};

// Called for every test that may parse these behaviours, so the same two names are registered
// again and again within one process.
void RegisterTestBehaviours() {
    AnimatorController::RegisterBehaviour("TestRecord", [](const json& settings) -> std::unique_ptr<StateBehaviour> {
        // FromJson has to catch this and put the text into its error message; one of the refused
        // contents below expects exactly these words after the behaviour's name.
        if (!settings.contains("label")) throw std::runtime_error("needs a \"label\"");
        auto behaviour = std::make_unique<RecordingBehaviour>(settings["label"].get<std::string>());
        // An empty name for the state or the parameter means that the enter call leaves that
        // action out.
        behaviour->playOnEnter = settings.value("play", "");
        behaviour->setOnEnter = settings.value("set", "");
        behaviour->valueOnEnter = settings.value("to", 0.0f);
        return behaviour;
    });
    // A null result is the other way to turn settings down, with no reason given; the message then
    // just says they were refused.
    AnimatorController::RegisterBehaviour("TestRefuses", [](const json&) { return std::unique_ptr<StateBehaviour>(); });
}

// Collects log lines for as long as it lives.
class LogCapture {
public:
    // Swaps in a sink that holds a pointer to this object, so an instance must stay where it was
    // made and be destroyed before its scope's log output matters to anyone else. The lines are
    // copied, as a view need not outlive the call.
    LogCapture() {
        previous = SetLogSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // Puts the earlier sink back; otherwise the next log line would be written into a destroyed
    // object.
    ~LogCapture() { SetLogSink(std::move(previous)); }
    std::vector<std::string> lines;

private:
    LogSink previous;
};

// A small controller that every case below starts from: two parameters, a base layer with a looping idle, a
// one-shot that returns on exit and two levels switched by the float, and a second layer at weight 0.
json BaseContent() {
    // The tests address states by position. On layer 0 idle is 0, go 1, high 2, low 3, hold 4 and
    // shared 5; on layer 1 rest is 0 and shared 1. Moving or inserting a state shifts those
    // numbers and the entries named in the expected messages. "shared" is on both layers with
    // different lengths, 0.3 and 0.7, so a length tells which one was found.
    return json::parse(R"({
      "name": "test",
      "parameters": [
        {"name": "flag", "type": "bool"},
        {"name": "level", "type": "float", "default": 0.5}
      ],
      "layers": [
        {"name": "Base", "default": "idle", "states": [
          {"name": "idle", "length": 1.0, "loop": true,
           "transitions": [{"to": "go", "when": [{"parameter": "flag", "equals": true}]}]},
          {"name": "go", "length": 0.5, "loop": false, "transitions": [{"to": "idle", "when": ["exit"]}]},
          {"name": "high", "length": 1.0, "loop": true,
           "transitions": [{"to": "low", "when": [{"parameter": "level", "below": 0.2}]}]},
          {"name": "low", "length": 1.0, "loop": true,
           "transitions": [{"to": "high", "when": [{"parameter": "level", "above": 0.8}]},
                           {"to": "idle", "when": [{"parameter": "level", "above": 0.6}]}]},
          {"name": "hold", "length": 0.4, "loop": false},
          {"name": "shared", "length": 0.3, "loop": true}
        ]},
        {"name": "Top", "weight": 0, "states": [
          {"name": "rest", "length": 1.0, "loop": true},
          {"name": "shared", "length": 0.7, "loop": false, "transitions": [{"to": "rest", "when": ["exit"]}]}
        ]}
      ]
    })");
}

std::shared_ptr<const AnimatorController> Parse(const json& content) {
    std::string error;
    auto controller = AnimatorController::FromJson(content, "test.json", error);
    // Reports a failure with the parser's message but does not stop the test, so the caller may
    // still be handed a null controller.
    EXPECT_TRUE(controller) << error;
    return controller;
}

std::filesystem::path AssetPath(const char* file) {
    // Built from this source file's own path, three folders up to the root, so it does not depend
    // on the working directory but does need the source tree to be in place.
    return std::filesystem::path(__FILE__).parent_path() / "../../../assets/animation" / file;
}

class AnimatorTest : public GameFixture {
protected:
    AnimatorTest() {
        // Behaviours have to be known before any content that names them is parsed, and the log
        // has to be in place before SetController enters the default state.
        RegisterTestBehaviours();
        behaviourLog = &log;
    }
    // The log is an inherited member, and this destructor runs before the base's. Clearing the
    // pointer here keeps later teardown from writing to it.
    ~AnimatorTest() override { behaviourLog = nullptr; }

    // An Animator on a scene object, so the frame loop drives it.
    Animator* MakeAnimator(const json& content = BaseContent()) {
        // SetController enters each layer's default state at once, so a behaviour on "idle" has
        // already logged its first enter when this returns.
        auto* animator = engine().CreateObject("animated")->AddComponent<Animator>();
        animator->SetController(Parse(content));
        return animator;
    }
};

// --- Content ---------------------------------------------------------------------------------------------------

struct BadContent {
    const char* what;
    // Edits a fresh copy of the base content in place so that it holds a single fault.
    std::function<void(json&)> spoil;
    const char* entry;    // the entry the message must name
    const char* message;  // and what it must say about it
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadContent& content, std::ostream* out) { *out << content.what; }

// Needs no engine, since parsing alone is tested, but the behaviours must be registered for the
// rows that use "TestRecord" and "TestRefuses".
class AnimatorContentTest : public ::testing::TestWithParam<BadContent> {
protected:
    void SetUp() override { RegisterTestBehaviours(); }
};

// The refusal tests below rest on this one: if the base content were refused by itself, they could
// fail or pass for a reason other than the fault they put in.
TEST(AnimatorContent, TheBaseContentParses) {
    RegisterTestBehaviours();
    auto controller = Parse(BaseContent());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->name, "test");
    ASSERT_EQ(controller->layers.size(), 2u);
    EXPECT_EQ(controller->layers[0].states.size(), 6u);
    EXPECT_FLOAT_EQ(controller->layers[1].defaultWeight, 0.0f);
    // Layer 1 names no default, so its first state is taken.
    EXPECT_EQ(controller->layers[1].defaultState, 0);
}

TEST_P(AnimatorContentTest, IsRefusedWithAMessageNamingFileEntryAndFault) {
    json content = BaseContent();
    GetParam().spoil(content);
    std::string error;
    EXPECT_FALSE(AnimatorController::FromJson(content, "assets/animation/test.json", error));
    // rfind with position 0 looks at the start of the string alone, so this asks whether the
    // message begins with the file's name.
    EXPECT_EQ(error.rfind("assets/animation/test.json: ", 0), 0u) << error;
    if (*GetParam().entry) {
        // The colons on both sides make the match exact: a message about
        // "layers[0].states[3].length" does not count as naming "layers[0].states[3]".
        EXPECT_NE(error.find(std::string(": ") + GetParam().entry + ": "), std::string::npos) << error;
    }
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Gives a reference into the content, so an assignment through it changes the caller's copy.
// Indexing a non-const json array past its end extends it with nulls instead of failing, so a
// wrong number here would add an entry rather than stop the test.
json& State(json& content, int layer, int state) { return content["layers"][layer]["states"][state]; }

INSTANTIATE_TEST_SUITE_P(
    AnimatorContent, AnimatorContentTest,
    ::testing::Values(
        BadContent{"UnknownTopLevelKey", [](json& c) { c["layerz"] = json::array(); }, "", "unknown key \"layerz\""},
        BadContent{"NoLayers", [](json& c) { c["layers"] = json::array(); }, "layers", "non-empty array"},
        BadContent{"DuplicateParameter", [](json& c) { c["parameters"][1]["name"] = "flag"; }, "parameters[1]",
                   "duplicate parameter name \"flag\""},
        BadContent{"UnknownParameterType", [](json& c) { c["parameters"][0]["type"] = "int"; }, "parameters[0].type",
                   "unknown parameter type \"int\""},
        BadContent{"BoolDefaultNotABool", [](json& c) { c["parameters"][0]["default"] = 1; }, "parameters[0].default",
                   "true or false"},
        BadContent{"LayerWeightAboveOne", [](json& c) { c["layers"][1]["weight"] = 1.5; }, "layers[1].weight",
                   "between 0 and 1"},
        BadContent{"DuplicateLayer", [](json& c) { c["layers"][1]["name"] = "Base"; }, "layers[1]",
                   "duplicate layer name \"Base\""},
        BadContent{"UnknownDefaultState", [](json& c) { c["layers"][0]["default"] = "idel"; }, "layers[0].default",
                   "unknown default state \"idel\""},
        BadContent{"DuplicateStateName", [](json& c) { State(c, 0, 4)["name"] = "go"; }, "layers[0].states[4]",
                   "duplicate state name \"go\""},
        BadContent{"NegativeLength", [](json& c) { State(c, 0, 3)["length"] = -0.5; }, "layers[0].states[3].length",
                   "above 0"},
        BadContent{"ZeroLength", [](json& c) { State(c, 0, 1)["length"] = 0; }, "layers[0].states[1].length",
                   "above 0"},
        BadContent{"MissingLoop", [](json& c) { State(c, 0, 0).erase("loop"); }, "layers[0].states[0].loop", "missing"},
        BadContent{"MisspeltStateKey", [](json& c) { State(c, 0, 5)["lenght"] = 1; }, "layers[0].states[5].lenght",
                   "unknown key \"lenght\""},
        BadContent{"UnknownTargetState", [](json& c) { State(c, 0, 3)["transitions"][1]["to"] = "runn"; },
                   "layers[0].states[3].transitions[1]", "unknown target state \"runn\""},
        BadContent{"TargetOnAnotherLayer", [](json& c) { State(c, 0, 1)["transitions"][0]["to"] = "rest"; },
                   "layers[0].states[1].transitions[0]", "unknown target state \"rest\""},
        BadContent{"TransitionWithoutConditions", [](json& c) { State(c, 0, 0)["transitions"][0].erase("when"); },
                   "layers[0].states[0].transitions[0].when", "missing"},
        BadContent{"UnknownParameter",
                   [](json& c) { State(c, 0, 0)["transitions"][0]["when"][0]["parameter"] = "flags"; },
                   "layers[0].states[0].transitions[0].when[0]", "unknown parameter \"flags\""},
        BadContent{"BoolComparedAbove",
                   [](json& c) {
                       // Replaces the whole condition. The nested pairs become a json object
                       // because each starts with a string, so the bool parameter is now tested
                       // with "above".
                       State(c, 0, 0)["transitions"][0]["when"][0] = {{"parameter", "flag"}, {"above", 0}};
                   },
                   "layers[0].states[0].transitions[0].when[0]", "is a bool"},
        BadContent{"FloatComparedEquals",
                   [](json& c) {
                       State(c, 0, 3)["transitions"][0]["when"][0] = {{"parameter", "level"}, {"equals", true}};
                   },
                   "layers[0].states[3].transitions[0].when[0]", "is a float"},
        BadContent{"TwoTestsInOneCondition",
                   [](json& c) { State(c, 0, 2)["transitions"][0]["when"][0]["above"] = 0.1; },
                   "layers[0].states[2].transitions[0].when[0]", "exactly one of"},
        BadContent{"ExitInAVariant",
                   [](json& c) { State(c, 0, 5)["variants"] = json::parse(R"([{"name": "p", "when": ["exit"]}])"); },
                   "layers[0].states[5].variants[0].when[0]", "only makes sense in a transition"},
        BadContent{"VariantNegativeLength",
                   [](json& c) {
                       // The variant's condition is well formed, which leaves the length as the
                       // only fault to report.
                       State(c, 0, 5)["variants"] = json::parse(
                           R"([{"name": "p", "length": -1, "when": [{"parameter": "level", "above": 1}]}])");
                   },
                   "layers[0].states[5].variants[0].length", "above 0"},
        BadContent{"UnknownBehaviourType",
                   [](json& c) { State(c, 1, 0)["behaviours"] = json::parse(R"([{"type": "Nope"}])"); },
                   "layers[1].states[0].behaviours[0]", "unknown behaviour type \"Nope\""},
        BadContent{"BehaviourThrowsOnItsSettings",
                   [](json& c) { State(c, 0, 2)["behaviours"] = json::parse(R"([{"type": "TestRecord"}])"); },
                   "layers[0].states[2].behaviours[0]", "behaviour \"TestRecord\": needs a \"label\""},
        BadContent{"BehaviourRefusesItsSettings",
                   [](json& c) { State(c, 0, 2)["behaviours"] = json::parse(R"([{"type": "TestRefuses"}])"); },
                   "layers[0].states[2].behaviours[0]", "refused its settings"}),
    [](const ::testing::TestParamInfo<BadContent>& param) { return std::string(param.param.what); });

// Figure poses are named in content and resolved to ids as a controller is read, so a frame matches no names; an
// unknown pose is refused there, naming the entry.
TEST_F(AnimatorTest, PosesAreResolvedWhenReadAndAnUnknownOneIsRefused) {
    // Stands in for the table of poses: "stand" is 0, "dash" is 1, and -1 says that the name is
    // unknown.
    const auto find = [](std::string_view name) { return name == "stand" ? 0 : name == "dash" ? 1 : -1; };
    json content = BaseContent();
    // Two states and one variant name a pose. "go_near" names none, and neither does "hold", so
    // both kinds of fallback can be seen.
    State(content, 0, 0)["pose"] = "stand";
    State(content, 0, 1)["pose"] = "dash";
    State(content, 0, 1)["variants"] = json::parse(R"([
        {"name": "go_far", "pose": "stand", "when": [{"parameter": "level", "above": 0.9}]},
        {"name": "go_near", "when": [{"parameter": "level", "above": 0.7}]}
    ])");
    std::string error;
    auto controller = AnimatorController::FromJson(content, "test.json", error, PoseNames{find});
    ASSERT_TRUE(controller) << error;
    Animator* animator = engine().CreateObject("animated")->AddComponent<Animator>();
    animator->SetController(controller);
    EXPECT_EQ(animator->CurrentPose(), 0);
    animator->Play("go");
    EXPECT_EQ(animator->CurrentPose(), 1);
    // 0.8 is not above 0.9 but is above 0.7, so the second variant is shown and the pose falls
    // back to the state's "dash". No update runs in between: variant and pose follow the write at
    // once.
    animator->SetFloat("level", 0.8f);
    EXPECT_EQ(animator->CurrentVariantName(), "go_near");
    EXPECT_EQ(animator->CurrentPose(), 1) << "a variant without a pose shows its state's";
    // Both variants match at 1.0; the first listed wins, which brings its "stand".
    animator->SetFloat("level", 1.0f);
    EXPECT_EQ(animator->CurrentPose(), 0);
    animator->Play("hold");
    EXPECT_EQ(animator->CurrentPose(), -1) << "a state that names no pose";

    struct Case {
        const char* what;
        void (*spoil)(json&);
        // When set, every state of the first layer must name a pose. The third row gives one to
        // "idle" alone, so the first entry refused is states[1].
        bool required;  // read as a figure's controller
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {"unknown state pose", [](json& c) { State(c, 0, 2)["pose"] = "dance"; }, false, "layers[0].states[2].pose",
         "unknown pose \"dance\""},
        {"unknown variant pose",
         [](json& c) {
             State(c, 0, 1)["variants"] =
                 json::parse(R"([{"name": "v", "pose": "lunge", "when": [{"parameter": "level", "above": 1}]}])");
         },
         false, "layers[0].states[1].variants[0].pose", "unknown pose \"lunge\""},
        {"figure state without a pose", [](json& c) { State(c, 0, 0)["pose"] = "stand"; }, true,
         "layers[0].states[1].pose", "missing"},
        {"pose not a string", [](json& c) { State(c, 1, 0)["pose"] = 3; }, false, "layers[1].states[0].pose",
         "expected a string"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so a fault from an earlier row cannot be the one reported.
        json spoilt = BaseContent();
        c.spoil(spoilt);
        EXPECT_FALSE(AnimatorController::FromJson(spoilt, "test.json", error, PoseNames{find, c.required})) << c.what;
        EXPECT_NE(error.find(std::string("test.json: ") + c.entry + ": "), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // A figure is posed from its first layer: the states of the others need not name a pose.
    json figure = BaseContent();
    // Bound by reference, so the poses land in the content itself. Layer 1 is left without any,
    // and the strict reading must still accept it.
    for (json& state : figure["layers"][0]["states"]) state["pose"] = "dash";
    EXPECT_TRUE(AnimatorController::FromJson(figure, "test.json", error, PoseNames{find, true})) << error;
}

TEST(AnimatorContent, LoadNamesTheFileWhenItIsMissingOrNotJson) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Load("/nonexistent/runner.json", error));
    EXPECT_EQ(error, "/nonexistent/runner.json: cannot be read");

    // The process id keeps test runs going on at the same time from sharing the file. The stream
    // that writes it is a temporary, so it is flushed and closed before Load opens the file.
    const auto path =
        std::filesystem::temp_directory_path() / ("lanerunner-animator-bad-" + std::to_string(::getpid()) + ".json");
    { std::ofstream(path) << "{ \"layers\": [ }"; }
    EXPECT_FALSE(AnimatorController::Load(path.string(), error));
    EXPECT_EQ(error.rfind(path.string() + ": not valid JSON", 0), 0u) << error;
    std::filesystem::remove(path);
}

// The shipped controllers load, and hold every state the game plays by name.
struct ShippedController {
    // A file name within assets/animation; the generated test's name is taken from it as well.
    const char* file;
    std::vector<const char*> states;
};
void PrintTo(const ShippedController& controller, std::ostream* out) { *out << controller.file; }

class ShippedControllerTest : public ::testing::TestWithParam<ShippedController> {};

TEST_P(ShippedControllerTest, LoadsAndHasEveryStateTheGamePlays) {
    // The game registers the runner's "StateEnter"; when this test runs without it, a stand-in that checks the
    // settings' shape is enough to load the file.
    if (!AnimatorController::HasBehaviour("StateEnter")) {
        AnimatorController::RegisterBehaviour("StateEnter", [](const json& settings) {
            // Throws when the key is absent, which refuses the content just as the explicit checks
            // below do.
            const json& length = settings.at("length");
            // Five entries are required, and each must be a whole number of at least 0; [2, 0, 1,
            // 1, 3] would pass, while a list of four or one holding 1.5 would not.
            if (!length.is_array() || length.size() != 5) throw std::runtime_error("length: one entry per item");
            for (const json& highest : length) {
                if (!highest.is_number_integer() || highest.get<int>() < 0) {
                    throw std::runtime_error("length: whole numbers from 0");
                }
            }
            return std::make_unique<RecordingBehaviour>("StateEnter");
        });
    }
    std::string error;
    auto controller = AnimatorController::Load(AssetPath(GetParam().file).string(), error);
    ASSERT_TRUE(controller) << error;
    for (const char* state : GetParam().states) {
        bool found = false;
        // FindState gives a negative number for an unknown name. Every layer is searched, because
        // some states, such as the runner's corner stumbles, are not on the base layer.
        for (const AnimatorLayerDef& layer : controller->layers) found = found || layer.FindState(state) >= 0;
        EXPECT_TRUE(found) << GetParam().file << " has no state \"" << state << "\"";
    }
}

// The names are lookup keys and must match the content letter for letter, spaces and unusual
// spellings included.
INSTANTIATE_TEST_SUITE_P(AnimatorAssets, ShippedControllerTest,
                         ::testing::Values(ShippedController{"runner.json",
                                                             {"Idle",
                                                              "run",
                                                              "Jump",
                                                              "Roll",
                                                              "Landing",
                                                              "Falling",
                                                              "dodgeLeft",
                                                              "dodgeRight",
                                                              "stumbleOffLeft",
                                                              "stumbleOffRight",
                                                              "caught1",
                                                              "stumble_low",
                                                              "stumbleSideLeft",
                                                              "stumbleSideRight",
                                                              "stumbleCornerLeft",
                                                              "stumbleCornerRight",
                                                              "stumbleFall",
                                                              "death_bounce",
                                                              "death_lower",
                                                              "death_upper",
                                                              "death_movingTrain"}},
                                           ShippedController{"introCamera.json",
                                                             {"Idle", "CameraAnimatorr", "FollwingAnimation",
                                                              "FocusOnPlayer", "BackupAnimation"}},
                                           ShippedController{"guard.json",
                                                             {"Guard_Idle", "intro", "Guard_Run", "Guard_jump",
                                                              "Guard_dodgeLeft", "Guard_dodgeRight", "Guard_grap after",
                                                              "catch_1", "Guard_death_movingTrain"}}),
                         [](const ::testing::TestParamInfo<ShippedController>& param) {
                             std::string name = param.param.file;
                             // GoogleTest allows no dot in a test name, so "runner.json" becomes
                             // "runner".
                             return name.substr(0, name.find('.'));
                         });

// The runner's controller, as the runner's code relies on it.
TEST_F(AnimatorTest, RunnerControllerStartsIdleRunsOnStartAndReturnsToRunAfterOneShots) {
    if (!AnimatorController::HasBehaviour("StateEnter")) {
        // Accepts any settings, as this test is about states and not about the shape of the
        // behaviour's data. It comes into play only if no earlier test or the game has registered
        // the name.
        AnimatorController::RegisterBehaviour("StateEnter",
                                              [](const json&) { return std::make_unique<RecordingBehaviour>("se"); });
    }
    std::string error;
    auto controller = AnimatorController::Load(AssetPath("runner.json").string(), error);
    ASSERT_TRUE(controller) << error;
    auto* runner = engine().CreateObject("runner")->AddComponent<Animator>();
    runner->SetController(controller);

    ASSERT_EQ(runner->LayerCount(), 2);
    EXPECT_FLOAT_EQ(runner->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(runner->GetLayerWeight(1), 0.0f);
    EXPECT_TRUE(runner->IsPlaying("Idle"));
    // Ten frames without "Start" show that "Idle" does not leave by itself; the bool is then acted
    // on in the next frame's update.
    Step(10);
    EXPECT_TRUE(runner->IsPlaying("Idle"));
    runner->SetBool("Start", true);
    Step();
    EXPECT_TRUE(runner->IsPlaying("run"));

    // One-shots that hand back to "run" when they end; deaths and the catch hold their last pose.
    for (const char* oneShot : {"Jump", "Roll", "Landing", "dodgeLeft", "dodgeRight", "stumbleOffLeft",
                                "stumbleOffRight", "stumble_low", "stumbleSideLeft", "stumbleSideRight"}) {
        runner->Play(oneShot);
        // Without this check a name that Play ignored would pass, since "run" would simply have
        // gone on playing.
        ASSERT_TRUE(runner->IsPlaying(oneShot)) << oneShot;
        // The length is read after Play, so it is that of the state and variant now showing. The
        // extra 0.05 s is three frames at sixty a second.
        RunFor(runner->CurrentStateLength() + 0.05);
        EXPECT_TRUE(runner->IsPlaying("run")) << oneShot << " did not return to run";
    }
    for (const char* ending :
         {"caught1", "stumbleFall", "death_bounce", "death_lower", "death_upper", "death_movingTrain"}) {
        runner->Play(ending);
        // Longer than each of these states, which the last check confirms: a normalized time of 1
        // means the state has played to its end and is holding there.
        RunFor(3.0);
        EXPECT_TRUE(runner->IsPlaying(ending)) << ending;
        EXPECT_FLOAT_EQ(runner->NormalizedTime(), 1.0f) << ending;
    }

    // The corner stumbles are on layer 1, so the runner can ask that layer for their length.
    runner->Play("stumbleCornerLeft");
    EXPECT_TRUE(runner->IsPlaying("stumbleCornerLeft", 1));
    EXPECT_GT(runner->CurrentStateLength(1), 0.3f);

    // "run" shows the variant that "item" and "random" pick.
    runner->Play("run");
    struct Pick {
        float item, random;
        const char* pose;
    };
    // The name is read right after the two writes, with no frame between, so the variant has to be
    // worked out from the current parameters and not from the last update.
    for (const Pick& pick : {Pick{0, 0, "run"}, Pick{0, 1, "run_2"}, Pick{0, 2, "run_3"}, Pick{1, 0, "run_hoverboard"},
                             Pick{1, 1, "run_hoverboard_2"}, Pick{4, 0, "run_paused"}}) {
        runner->SetFloat("item", pick.item);
        runner->SetFloat("random", pick.random);
        EXPECT_EQ(runner->CurrentVariantName(), pick.pose) << "item " << pick.item << ", random " << pick.random;
    }
}

// --- Playing ---------------------------------------------------------------------------------------------------

TEST_F(AnimatorTest, ExitTransitionFiresOnceTheStateHasPlayedItsLength) {
    Animator* animator = MakeAnimator();
    animator->Play("go");
    // 0.45 of 0.5 s is a normalized time of 0.9. The next 0.05 s brings the state exactly to its
    // length, which is already enough for the exit to fire.
    animator->Advance(0.45f);
    EXPECT_TRUE(animator->IsPlaying("go"));
    EXPECT_NEAR(animator->StateTime(), 0.45f, 1e-6f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.9f, 1e-6f);
    animator->Advance(0.05f);
    EXPECT_TRUE(animator->IsPlaying("idle"));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);

    // Without an exit transition a one-shot holds its last pose.
    animator->Play("hold");
    // More than twelve times the 0.4 s length, yet the normalized time stays at 1 instead of
    // growing or wrapping.
    animator->Advance(5.0f);
    EXPECT_TRUE(animator->IsPlaying("hold"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f);

    // A looping state wraps.
    animator->Play("high");
    // Two full laps of the 1 s loop and a quarter of a third, which leaves 0.25.
    animator->Advance(2.25f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, ExitAtSixtyFramesASecondLandsOnTheFrameThatCompletesTheLength) {
    Animator* animator = MakeAnimator();
    animator->Play("go");  // 0.5 s: 30 frames of 1/60 s
    // 29 frames make about 0.483 s, and the 30th completes 0.5. A sum of thirty rounded frame
    // times can come out a hair below 0.5, so an exit test with no tolerance could slip to frame
    // 31.
    Step(29);
    EXPECT_TRUE(animator->IsPlaying("go"));
    Step();
    EXPECT_TRUE(animator->IsPlaying("idle"));
}

TEST_F(AnimatorTest, ParameterConditionsPickTheFirstMatchingTransition) {
    struct Case {
        const char* from;
        const char* parameter;
        float value;  // bools: 0 or 1
        const char* expected;
    };
    // The rows at 0.2 and 0.6 sit exactly on a threshold and must not fire: "below" and "above"
    // are strict.
    const Case cases[] = {
        {"idle", "flag", 0, "idle"},
        {"idle", "flag", 1, "go"},
        {"high", "level", 0.2f, "high"},
        {"high", "level", 0.1f, "low"},
        {"low", "level", 0.6f, "low"},
        {"low", "level", 0.7f, "idle"},
        // Both of "low"'s transitions hold above 0.8; the first listed wins.
        {"low", "level", 0.9f, "high"},
    };
    for (const Case& c : cases) {
        // A new Animator for every row, so the parameters are back at their defaults, with "flag"
        // false and "level" 0.5.
        Animator* animator = MakeAnimator();
        animator->Play(c.from);
        // The parameter's type decides the call, because writing a float as a bool is ignored with
        // a log line.
        if (std::string_view(c.parameter) == "flag") {
            animator->SetBool(c.parameter, c.value != 0);
        } else {
            animator->SetFloat(c.parameter, c.value);
        }
        // Conditions are looked at in updates, not when a parameter is written.
        EXPECT_TRUE(animator->IsPlaying(c.from));
        // Far shorter than any state's length, so a change of state can come only from the
        // parameter.
        animator->Advance(0.01f);
        EXPECT_EQ(animator->CurrentStateName(), c.expected) << c.from << " with " << c.parameter << " = " << c.value;
    }
}

TEST_F(AnimatorTest, OneTransitionPerUpdate) {
    Animator* animator = MakeAnimator();
    animator->Play("low");
    // Both conditions hold from the start: "low" leaves for "idle" above 0.6, and "idle" leaves
    // for "go" on the flag. The chain must still take two updates, one step each.
    animator->SetFloat("level", 0.7f);
    animator->SetBool("flag", true);
    animator->Advance(0.01f);
    EXPECT_TRUE(animator->IsPlaying("idle"));
    animator->Advance(0.01f);
    EXPECT_TRUE(animator->IsPlaying("go"));
}

TEST_F(AnimatorTest, PlayFindsTheLayerOrUsesTheOneGiven) {
    Animator* animator = MakeAnimator();
    // The name exists on both layers; without a layer given the base one is used, and layer 1
    // stays on "rest".
    animator->Play("shared");
    EXPECT_TRUE(animator->IsPlaying("shared", 0));
    EXPECT_TRUE(animator->IsPlaying("rest", 1));
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(0), 0.3f);

    animator->Play("shared", 1);
    EXPECT_TRUE(animator->IsPlaying("shared", 1));
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(1), 0.7f);
    // Layer 1 reaches its 0.7 s and exits to "rest", while the looping state on layer 0 is into
    // its third lap of 0.3 s.
    animator->Advance(0.7f);
    EXPECT_TRUE(animator->IsPlaying("rest", 1));
    EXPECT_TRUE(animator->IsPlaying("shared", 0));  // layer 0 loops on
}

TEST_F(AnimatorTest, PlayRestartsTheCurrentState) {
    Animator* animator = MakeAnimator();
    animator->Play("go");
    animator->Advance(0.4f);
    animator->Play("go");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    // Had the second Play not gone back to the start, the time would now be 0.8 s and the 0.5 s
    // state would have exited.
    animator->Advance(0.4f);
    EXPECT_TRUE(animator->IsPlaying("go"));
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndIgnored) {
    Animator* animator = MakeAnimator();
    animator->Play("go");
    // Started after the set-up, so just the lines from the calls below are counted.
    LogCapture capture;
    // Seven calls in each of three rounds, but six lines in all: "levle" is both written and read
    // and is reported once for the two, and the later rounds add nothing.
    for (int i = 0; i < 3; ++i) {
        animator->Play("nope");
        animator->Play("rest", 0);  // exists, but on the other layer
        animator->SetFloat("levle", 1.0f);
        animator->SetBool("level", true);  // a float written as a bool
        EXPECT_FLOAT_EQ(animator->GetFloat("levle"), 0.0f);
        EXPECT_FALSE(animator->GetBool("flga"));
        animator->SetLayerWeight(5, 1.0f);
    }
    EXPECT_TRUE(animator->IsPlaying("go"));
    // Still the default from the content, so the bool written to a float parameter changed
    // nothing.
    EXPECT_FLOAT_EQ(animator->GetFloat("level"), 0.5f);
    ASSERT_EQ(capture.lines.size(), 6u);
    for (const char* name :
         {"\"nope\"", "\"rest\" on layer 0", "\"levle\"", "\"level\" is a float", "\"flga\"", "layer 5"}) {
        int mentions = 0;
        // Adds one for every line that contains the name, so the check below demands exactly one
        // report per problem.
        for (const std::string& line : capture.lines) mentions += line.find(name) != std::string::npos;
        EXPECT_EQ(mentions, 1) << name;
    }
}

TEST_F(AnimatorTest, AnimatorWithoutControllerIgnoresEverything) {
    auto* animator = engine().CreateObject("bare")->AddComponent<Animator>();
    LogCapture capture;
    animator->Play("run");
    animator->SetFloat("item", 1.0f);
    Step();
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("item"), 0.0f);
    // One line covers both ignored calls, the frame and the reads; an Animator without a
    // controller does not fill the log.
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST_F(AnimatorTest, LayerWeightsStartAtTheirDefaultsAndAreClamped) {
    Animator* animator = MakeAnimator();
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    // Pairs of the weight written and the weight read back. Not-a-number compares false with
    // everything, so an ordinary clamp could let it through; it has to read as 0.
    const std::pair<float, float> writes[] = {
        {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (auto [written, read] : writes) {
        animator->SetLayerWeight(1, written);
        EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), read) << written;
    }
    // All the writes went to layer 1, so the base layer must not have moved.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);

    // A new controller starts again from the content's weights.
    animator->SetLayerWeight(1, 1.0f);
    animator->SetController(Parse(BaseContent()));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroFreezes) {
    // Pairs of a speed and the state time expected after half a second: speed 2 gives 1.0 s, and a
    // negative speed stands still like zero instead of playing backwards.
    const std::pair<float, float> speeds[] = {{1.0f, 0.5f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (auto [speed, after] : speeds) {
        Animator* animator = MakeAnimator();
        animator->Play("high");
        animator->SetSpeed(speed);
        RunFor(0.5);
        EXPECT_NEAR(animator->StateTime(), after, 1e-4f) << "speed " << speed;
    }
}

TEST_F(AnimatorTest, RealTimeModePlaysWhileTheTimeScaleIsZero) {
    Animator* gameTime = MakeAnimator();
    Animator* realTime = MakeAnimator();
    realTime->SetRealTimeUpdate(true);
    gameTime->Play("go");
    realTime->Play("go");
    // RunFor counts real seconds, so frames go on at scale 0 while game time stands still.
    Time::SetScale(0.0f);
    RunFor(0.25);
    EXPECT_FLOAT_EQ(gameTime->StateTime(), 0.0f);
    EXPECT_NEAR(realTime->StateTime(), 0.25f, 1e-4f);
    // The real-time Animator is now at 0.55 s, past the 0.5 s of "go", and has exited. The other
    // has not moved at all.
    RunFor(0.3);
    EXPECT_TRUE(gameTime->IsPlaying("go"));
    EXPECT_TRUE(realTime->IsPlaying("idle"));

    // At half speed game time runs at half the real rate; real time does not care.
    Time::SetScale(0.5f);
    // Play puts both back to zero, so the times below come from the half-speed stretch alone: 0.5
    // s of real time is 0.25 s of game time.
    gameTime->Play("high");
    realTime->Play("high");
    RunFor(0.5);
    EXPECT_NEAR(gameTime->StateTime(), 0.25f, 1e-4f);
    EXPECT_NEAR(realTime->StateTime(), 0.5f, 1e-4f);
    // The scale belongs to Time and not to this test's objects, so it is set back once the checks
    // are done.
    Time::SetScale(1.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndResumesWhereItStood) {
    Animator* animator = MakeAnimator();
    animator->Play("go");
    RunFor(0.2);
    animator->SetEnabled(false);
    // Twice the length of "go"; if any of it counted, the state would have ended before the
    // Animator was enabled again.
    RunFor(1.0);
    EXPECT_TRUE(animator->IsPlaying("go"));
    EXPECT_NEAR(animator->StateTime(), 0.2f, 1e-4f);
    animator->SetEnabled(true);
    RunFor(0.2);
    EXPECT_NEAR(animator->StateTime(), 0.4f, 1e-4f);
    // The enabled stretches add up to 0.2 + 0.2 + 0.1 = 0.5 s, the full length, so the exit fires
    // now.
    RunFor(0.1);
    EXPECT_TRUE(animator->IsPlaying("idle"));
}

// --- Behaviours ------------------------------------------------------------------------------------------------

json WithBehaviours() {
    // "go" carries two recorders, which shows the order among behaviours of one state, and "hold"
    // moves on to "high" as soon as it is entered. Playing "hold" therefore never leaves the
    // Animator there.
    json content = BaseContent();
    State(content, 0, 0)["behaviours"] = json::parse(R"([{"type": "TestRecord", "label": "idle"}])");
    State(content, 0, 1)["behaviours"] =
        json::parse(R"([{"type": "TestRecord", "label": "go"}, {"type": "TestRecord", "label": "go2"}])");
    State(content, 0, 4)["behaviours"] = json::parse(R"([{"type": "TestRecord", "label": "hold", "play": "high"}])");
    State(content, 0, 2)["behaviours"] = json::parse(R"([{"type": "TestRecord", "label": "high"}])");
    return content;
}

TEST_F(AnimatorTest, BehavioursRunExitThenEnterOnPlayRestartAndTransition) {
    Animator* animator = MakeAnimator(WithBehaviours());
    animator->Play("go");
    animator->Play("go");
    animator->Advance(0.5f);
    // Behaviours run in listed order on exit as well as on enter, and the old state's exits come
    // before the new state's enters. The counts rise to #2 on the second entry, so a state keeps
    // its behaviour instances between entries.
    const std::vector<std::string> expected = {"enter:idle#1",  // the default state, on SetController
                                               "exit:idle",    "enter:go#1", "enter:go2#1",  // Play
                                               "exit:go",      "exit:go2",   "enter:go#2",
                                               "enter:go2#2",  // Play of the current state restarts it
                                               "exit:go",      "exit:go2",   "enter:idle#2"};  // the exit transition
    EXPECT_EQ(log, expected);
}

TEST_F(AnimatorTest, ABehaviourThatPlaysAnotherStateDoesSoAfterItsOwnEnter) {
    Animator* animator = MakeAnimator(WithBehaviours());
    // Drops the enter of "idle" that SetController logged, so the list below holds just what Play
    // causes.
    log.clear();
    animator->Play("hold");
    EXPECT_TRUE(animator->IsPlaying("high"));
    // "enter:hold" comes before "exit:hold", so the state asked for from inside the enter call
    // still gets a complete exit from "hold" and a normal enter of its own.
    const std::vector<std::string> expected = {"exit:idle", "enter:hold#1", "exit:hold", "enter:high#1"};
    EXPECT_EQ(log, expected);
}

TEST_F(AnimatorTest, VariantPickedOnEnterSetsTheLengthSeenRightAfterPlay) {
    json content = BaseContent();
    json& go = State(content, 0, 1);
    go["variants"] = json::parse(R"([
        {"name": "go_long", "length": 1.5, "when": [{"parameter": "level", "above": 1.5}]},
        {"name": "go_mid", "length": 1.0, "when": [{"parameter": "level", "above": 0.9}]}
    ])");
    // On enter this sets "level" to 1.0, which is not above 1.5 but is above 0.9, so the second
    // variant, index 1, is picked. The default of 0.5 would match neither, so the behaviour must
    // have run before Play returns.
    go["behaviours"] = json::parse(R"([{"type": "TestRecord", "label": "pick", "set": "level", "to": 1.0}])");
    Animator* animator = MakeAnimator(content);

    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 1.0f);  // idle
    animator->Play("go");
    EXPECT_EQ(animator->CurrentVariantName(), "go_mid");
    EXPECT_EQ(animator->CurrentVariant(), 1);
    // "idle" is 1.0 s long too, so the length by itself would not prove the change; the variant's
    // name above does.
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 1.0f);
    animator->Advance(0.9f);
    EXPECT_TRUE(animator->IsPlaying("go"));  // the variant's length, not the state's 0.5 s
    // Together 1.0 s, the length of "go_mid", so the exit transition goes by the variant on show.
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsPlaying("idle"));

    // Variants follow the parameters while the state plays; no variant matching shows the state itself.
    animator->Play("go");
    // Entering set "level" to 1.0 again. At 2.0 both variants match, and the first listed wins
    // with its 1.5 s.
    animator->SetFloat("level", 2.0f);
    EXPECT_EQ(animator->CurrentVariantName(), "go_long");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 1.5f);
    // No variant matches at 0, so the state's own name and 0.5 s length are seen and the index is
    // -1.
    animator->SetFloat("level", 0.0f);
    EXPECT_EQ(animator->CurrentVariantName(), "go");
    EXPECT_EQ(animator->CurrentVariant(), -1);
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 0.5f);
}

TEST_F(AnimatorTest, CloneCarriesStateAndParametersWithItsOwnBehaviours) {
    GameObject* original = engine().CreateTemplate("template");
    auto* animator = original->AddComponent<Animator>();
    animator->SetController(Parse(WithBehaviours()));
    // Every value set from here on differs from what a new Animator would hold, so a clone that
    // started afresh would fail the checks below.
    animator->Play("high");
    animator->Advance(0.3f);
    animator->SetFloat("level", 0.4f);
    animator->SetSpeed(0.5f);
    animator->SetLayerWeight(1, 0.75f);

    GameObject* clone = engine().Instantiate(*original);
    auto* copy = clone->GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsPlaying("high"));
    EXPECT_NEAR(copy->StateTime(), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(copy->GetFloat("level"), 0.4f);
    EXPECT_FLOAT_EQ(copy->Speed(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetLayerWeight(1), 0.75f);

    // Each counts its own entries from the count it was cloned with.
    log.clear();
    copy->Play("idle");
    animator->Play("idle");
    // Both had entered "idle" once before, so both now read #2. Behaviours shared between the two
    // would have logged #2 and then #3, and so would a copy that entered its default state again
    // while being cloned.
    const std::vector<std::string> expected = {"exit:high", "enter:idle#2", "exit:high", "enter:idle#2"};
    EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace lr::test
