// Damaged content, one table per reader: the scene settings, the loading scenes, a track patch, an animation
// controller and the menu layout. Every case is refused at load with one line that names the file and the entry,
// says what is wrong, and stays short whatever the file holds; nothing reaches the game (the asan preset runs these
// under the sanitizers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/animation/Animator.h"
#include "platform/content/ContentReader.h"
#include "runner/StateEnter.h"
#include "scenes/Assets.h"
#include "scenes/GameScenes.h"
#include "scenes/UiBuilder.h"
#include "world/PatchContent.h"

namespace lr::test {
namespace {

using nlohmann::json;

// Reads the whole file in one go through its stream buffer. A file that cannot be opened gives an
// empty string rather than an error here; json::parse in Damaged then throws on that empty text,
// so a missing asset shows up as a failing case.
std::string Shipped(const char* file) {
    std::ifstream in(AssetFolder() / file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A small valid patch that holds the entries the patch cases edit. The cases reach in with
// nlohmann's operator[], which on a non-const document creates a missing key and pads an array
// with nulls. If an entry they index is removed here, the edit therefore builds a different
// document without complaint, and the case may be refused for the wrong reason.
const char* const kPatch = R"({
  "length": 60, "recycleTriggerZ": 1,
  "groups": {"starting": [{"kind": "lowBarrier", "lane": 0, "z": 30}],
             "easy": [{"kind": "bus", "lane": 3, "z": 40, "trigger": 15, "speed": 8, "timeLimit": 3}]},
  "coins": [{"lane": 0, "z": 12, "count": 10}],
  "powerup": {"lane": -3, "z": 20},
  "scenery": [{"kind": "building", "side": "left", "z": 5, "length": 10, "height": 12}],
  "gates": [{"lane": 3, "z": 20}],
  "props": [{"side": "right", "z": 25}],
  "lessons": [{"kind": "up", "z": 22}]
})";

// State 0, run, carries the transition and the behaviour, and state 1, jump, carries neither, so
// cases aimed at those parts must edit state 0. The behaviour's list already has five numbers,
// which is the most the reader accepts according to the BehaviourEndlessList case.
const char* const kController = R"({
  "name": "t",
  "parameters": [{"name": "item", "type": "float", "default": 0}],
  "layers": [{"name": "Base", "weight": 1, "states": [
    {"name": "run", "length": 0.5, "loop": true,
     "transitions": [{"to": "jump", "when": [{"parameter": "item", "above": 0.5}]}],
     "behaviours": [{"type": "StateEnter", "length": [1, 0, 0, 0, 0]}]},
    {"name": "jump", "length": 0.6, "loop": false}
  ]}]
})";

// The names A and B are part of the paths the layout cases expect, such as "children[0]
// (A).children[0] (B)". Renaming a node here means changing those strings too.
const char* const kLayout = R"({
  "mysteryBox": {"price": 500, "prizes": [{"coins": 250, "weight": 1}]},
  "canvases": [{"name": "C", "children": [
    {"name": "A", "rect": {"anchor": [0.5, 0.5], "size": [100, 50]}, "text": {"value": "hi", "size": 40},
     "input": {"limit": 12},
     "children": [{"name": "B", "image": {"color": "#FFFFFF"}}]}
  ]}]
})";

// The readers, each on text, giving its error line ("" when the text is accepted).
std::string ReadGameSettings(const std::string& text) {
    // A fresh settings object for each call, so values read by one case cannot carry over into the
    // next. The object is dropped afterwards, because only the error text decides whether the
    // document was accepted.
    GameSceneSettings game;
    std::string error;
    ParseGameSettings(text, "scenes/game.json", game, error);
    return error;
}
std::string ReadLoadingSettings(const std::string& text) {
    SceneContent content;
    std::string error;
    ParseLoadingSettings(text, "scenes/loading.json", content, error);
    return error;
}
std::string ReadPatch(const std::string& text) {
    std::string error;
    ParsePatch(text, "patches/e.json", error);
    return error;
}
std::string ReadController(const std::string& text) {
    // kController names the "StateEnter" behaviour type, so it is registered before the text is
    // read. This runs on each call, so the registration has to tolerate being repeated within one
    // process.
    RegisterStateEnterBehaviour();
    std::string error;
    AnimatorController::FromText(text, "animation/t.json", error);
    return error;
}
std::string ReadLayout(const std::string& text) {
    std::string error;
    ParseMenuLayout(text, "ui/menus.json", error);
    return error;
}

// A damaged copy of `base`: `change` edits it as JSON; what JSON cannot hold as a value (a key twice, a number
// past a double, nesting past any file) is written where `change` puts "@RAW@" as a value or "@KEY@" as a key.
std::string Damaged(const std::string& base, const std::function<void(json&)>& change, const std::string& raw = {}) {
    // The base is parsed anew for each call, so an edit touches only this copy. The base itself
    // must be valid JSON, or parse throws before the reader under test is reached.
    json document = json::parse(base);
    change(document);
    // dump() without an indent writes no spaces, which is what lets the key marker match as
    // "@KEY@":0. An edit must therefore give "@KEY@" the value 0 and nothing else.
    std::string text = document.dump();
    // The key marker takes its value with it, so `raw` must be a whole pair there, and only a bare
    // value for the other marker. With raw "z":24, the lesson {"@KEY@":0,"kind":"up","z":22}
    // becomes {"z":24,"kind":"up","z":22}. The marker sorts before the letters in nlohmann's
    // ordered object, so the added pair comes first and the base's own key is the repeat.
    for (const char* marker : {"\"@KEY@\":0", "\"@RAW@\""}) {
        // Only the first occurrence of a marker is replaced, so an edit can place each marker
        // once. The match includes the quotes around the marker, so `raw` lands as bare JSON and
        // not inside a string. This is how 1e999 gets into the text: as a double it would be
        // infinity, which dump() writes as null.
        if (const size_t at = text.find(marker); at != std::string::npos) text.replace(at, strlen(marker), raw);
    }
    return text;
}

// Balanced brackets, 100000 levels deep, so depth is the only thing wrong with it. It is pasted in
// as text after dump(), and so never has to exist as a nlohmann value in this test.
const std::string kDeep = std::string(100000, '[') + std::string(100000, ']');

// Builds a well-formed list of `count` zeros: Zeros(3) is [0,0,0]. The first zero is written
// before the loop, so a count of 0 would still give [0].
std::string Zeros(size_t count) {
    std::string list = "[0";
    for (size_t i = 1; i < count; ++i) list += ",0";
    return list + "]";
}

// One row of a table: how to make the damaged text, and what the refusal has to say about it.
struct Damage {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, and must be unique within its table. Different tables can reuse a name, as they
    // do with UnknownKey.
    const char* name;
    // A function rather than the text itself, because the tables are built before main runs.
    // Reading the shipped files and making the strings of several megabytes waits until the case
    // runs, and an exception from a bad base then fails that one test and not the start of the
    // whole program.
    std::function<std::string()> text;
    const char* entry;    // the entry the line must name
    const char* message;  // and part of what it must say
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Damage. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Runs one row through its reader and checks the shape of the line, for example "scenes/game.json:
// runner.FwdSpeed: must be between 0 and 100". `file` has to equal the name the matching Read
// function passes to its parser.
void ExpectRefused(const char* file, const std::function<std::string(const std::string&)>& read, const Damage& c) {
    const std::string error = read(c.text());
    // A fatal check, since the ones below have nothing to examine in an empty string. It leaves
    // this function only, which is enough because the test bodies do nothing after calling it.
    ASSERT_FALSE(error.empty()) << c.name << ": accepted";
    // rfind with position 0 can match only at the start, so this tests for a prefix and does not
    // accept the file name further along in the line.
    EXPECT_EQ(error.rfind(std::string(file) + ": ", 0), 0u) << c.name << ": " << error;
    // The leading ": " ties the entry to the start of a path, so "length" is not satisfied by
    // "groups.starting[0].length". The end is left open: "boot[0]" also matches "boot[0][0]", so
    // the nesting cases need not know at which depth the reader stops.
    EXPECT_NE(error.find(std::string(": ") + c.entry), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // This matters for the cases with names of 4 MiB and lists of 100000 entries, where a message
    // that quoted the value in full would be as large as the input.
    EXPECT_LE(error.size(), ContentLimits::kMaxMessageBytes) << c.name;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
}

// The control for the tables: each damaged text is one of these bases with an edit made to it. If
// a base were itself refused, a case could pass because of the base's fault and not the one it
// introduces.
TEST(DamagedContent, TheUndamagedBasesAreAccepted) {
    EXPECT_EQ(ReadGameSettings(Shipped("scenes/game.json")), "");
    EXPECT_EQ(ReadLoadingSettings(Shipped("scenes/loading.json")), "");
    EXPECT_EQ(ReadPatch(kPatch), "");
    EXPECT_EQ(ReadController(kController), "");
    EXPECT_EQ(ReadLayout(kLayout), "");
    // A file that leaves every setting out keeps the components' own.
    EXPECT_EQ(ReadGameSettings("{}"), "");
    EXPECT_EQ(ReadLoadingSettings("{}"), "");
}

// Starts from the shipped file and not from a small text as the patch, controller and layout cases
// do. A change to the shipped settings can therefore affect these cases.
std::string Game(const std::function<void(json&)>& change, const std::string& raw = {}) {
    return Damaged(Shipped("scenes/game.json"), change, raw);
}

// The values are picked so that a careless reader would let them through. 4294967298 is 2^32 + 2,
// which cut to 32 bits would be 2, so the message must show the full number. The file given as
// menuMusic does exist, so checking for existence alone is not enough. Erasing runnerClips[6]
// leaves the list too short only while the shipped list has exactly seven entries; a longer list
// would need a different edit.
const Damage kGameDamage[] = {
    {"HugeSpeed", [] { return Game([](json& c) { c["runner"]["FwdSpeed"] = 1e300; }); }, "runner.FwdSpeed",
     "must be between 0 and 100"},
    {"InfiniteDistance", [] { return Game([](json& c) { c["camera"]["NormalZ"] = "@RAW@"; }, "1e999"); },
     "camera.NormalZ", "a number too large to hold"},
    {"NegativeFarClip", [] { return Game([](json& c) { c["camera"]["farClip"] = -300; }); }, "camera.farClip",
     "must be between 1 and 100000"},
    {"WrongType", [] { return Game([](json& c) { c["runner"]["HaveGuard"] = "yes"; }); }, "runner.HaveGuard",
     "expected true or false"},
    {"UnknownKey", [] { return Game([](json& c) { c["runner"]["FwdSped"] = 7; }); }, "runner.FwdSped", "unknown key"},
    {"UnknownSection", [] { return Game([](json& c) { c["camra"] = json::object(); }); }, "camra", "unknown key"},
    {"DuplicateKey", [] { return Game([](json& c) { c["runner"]["@KEY@"] = 0; }, "\"JumpPower\":70"); },
     "runner.JumpPower", "duplicate key"},
    {"DeepNesting", [] { return Game([](json& c) { c["bending"]["upDownTargets"] = "@RAW@"; }, kDeep); },
     "bending.upDownTargets[0]", "nested deeper than"},
    {"UnboundedCount", [] { return Game([](json& c) { c["bending"]["leftRightTargets"] = "@RAW@"; }, Zeros(100000)); },
     "bending.leftRightTargets", "must have at most 64 entries"},
    {"WholeNumberPast32Bits", [] { return Game([](json& c) { c["controller"]["multiple"] = 4294967298u; }); },
     "controller.multiple", "(got 4294967298)"},
    {"HugeFileName", [] { return Game([](json& c) { c["runner"]["animation"] = std::string(4 << 20, 'a'); }); },
     "runner.animation", "longer than 256 bytes"},
    {"FileOutsideTheAssets",
     [] { return Game([](json& c) { c["camera"]["introAnimation"] = "../../../../etc/passwd"; }); },
     "camera.introAnimation", "inside the assets folder"},
    {"CapsuleGivenInPart", [] { return Game([](json& c) {
                                    // The nested braces make nlohmann build an object with the
                                    // single key radius, replacing the whole capsule, so height is
                                    // gone whatever the shipped file says.
                                    c["runner"]["body"] = {{"radius", 0.4}};
                                }); },
     "runner.body.height", "missing"},
    {"CapsuleOfNoRadius", [] { return Game([](json& c) { c["runner"]["hitVolume"]["radius"] = 0; }); },
     "runner.hitVolume.radius", "must be above 0"},
    {"BendStepTooLarge", [] { return Game([](json& c) { c["bending"]["curveManipulationSpeed"] = 5; }); },
     "bending.curveManipulationSpeed", "must be between 0 and 1"},
    {"FarPosition", [] { return Game([](json& c) { c["runner"]["position"][2] = 1e9; }); }, "runner.position[2]",
     "must be between -1000 and 1000"},
    {"StartAreaAhead", [] { return Game([](json& c) { c["track"]["startZ"] = 0; }); }, "track.startZ",
     "must be behind the first patch"},
    {"NoWorldShiftDistance", [] { return Game([](json& c) { c["track"]["farLimit"] = 0; }); }, "track.farLimit",
     "must be between 1 and"},
    {"UnknownPickup", [] { return Game([](json& c) { c["powerUps"]["pickups"][2] = "teleporter"; }); },
     "powerUps.pickups[2]", "unknown pickup \"teleporter\""},
    {"MysteryBoxNotFirst", [] { return Game([](json& c) {
                                    // Flat braces holding strings make an array, here with both
                                    // names known, so only the order is wrong. The error has to
                                    // point at index 1, where the mystery box stands.
                                    c["powerUps"]["pickups"] = {"magnet", "mysteryBox"};
                                }); },
     "powerUps.pickups[1]", "the mystery box must come first"},
    {"NoPickups", [] { return Game([](json& c) { c["powerUps"]["pickups"] = json::array(); }); }, "powerUps.pickups",
     "must be a non-empty array"},
    {"FirstPlacementBackwards", [] { return Game([](json& c) { c["powerUps"]["firstPlacementMax"] = 2; }); },
     "powerUps.firstPlacementMax", "must not be below firstPlacementMin"},
    {"NoSlowMotion", [] { return Game([](json& c) { c["powerUps"]["slowMotionScale"] = 0; }); },
     "powerUps.slowMotionScale", "must be between 0.05 and 1"},
    {"EndlessPowerUps", [] { return Game([](json& c) { c["powerUps"]["defaultDuration"] = 1e9; }); },
     "powerUps.defaultDuration", "must be between 0.1 and 3600"},
    {"NoSuchSoundFile", [] { return Game([](json& c) { c["sound"]["coin"] = "sounds/kaching.ogg"; }); }, "sound.coin",
     "no sound file"},
    {"SoundThatIsNotOgg", [] { return Game([](json& c) { c["sound"]["menuMusic"] = "scenes/game.json"; }); },
     "sound.menuMusic", "is not an Ogg Vorbis file"},
    {"SoundOutsideTheAssets", [] { return Game([](json& c) { c["sound"]["button"] = "../../etc/passwd"; }); },
     "sound.button", "inside the assets folder"},
    {"RunnerSoundsShort", [] { return Game([](json& c) { c["sound"]["runnerClips"].erase(6); }); }, "sound.runnerClips",
     "must have at least 7 entries"},
    {"LoudMusic", [] { return Game([](json& c) { c["sound"]["musicVolume"] = 2; }); }, "sound.musicVolume",
     "must be between 0 and 1"},
    {"UnknownSound", [] { return Game([](json& c) { c["sound"]["coins"] = "sounds/coin.ogg"; }); }, "sound.coins",
     "unknown key"},
    {"TwoCharacterPrices", [] { return Game([](json& c) {
                                    c["controller"]["characterPrice"] = {0, 3000};
                                }); },
     "controller.characterPrice", "at least 3 entries"},
    {"NegativeCharacterPrice", [] { return Game([](json& c) {
                                        // Three entries, the accepted count, so the length check
                                        // passes and the negative price in the middle is what must
                                        // be reported, with its index.
                                        c["controller"]["characterPrice"] = {0, -1, 6000};
                                    }); },
     "controller.characterPrice[1]", "must be between 0 and 10000000"},
    {"FractionalCharacterPrice",
     [] { return Game([](json& c) {
              // 2.5 lies inside the allowed price range, so only the whole-number check can refuse
              // it; a reader that rounded or truncated it would accept the list.
              c["controller"]["characterPrice"] = {0, 2.5, 6000};
          }); },
     "controller.characterPrice[1]", "expected a whole number"},
    {"NamelessCharacter",
     [] { return Game([](json& c) {
              c["controller"]["chaacterNameString"] = {"DASH", "", "MAYA"};
          }); },
     "controller.chaacterNameString[1]", "must be a non-empty string"},
    {"LongCharacterName",
     [] { return Game([](json& c) { c["controller"]["chaacterNameString"][2] = std::string(100, 'M'); }); },
     "controller.chaacterNameString[2]", "longer than 24 bytes"},
    {"FourCharacterNames",
     [] { return Game([](json& c) {
              c["controller"]["chaacterNameString"] = {"A", "B", "C", "D"};
          }); },
     "controller.chaacterNameString", "at most 3 entries"},
};

// Each table has a fixture class of its own, since GoogleTest attaches parameter sets to a
// fixture. Sharing one class would run each table's rows against the other readers as well.
class GameSettingsDamage : public ::testing::TestWithParam<Damage> {};
TEST_P(GameSettingsDamage, IsRefused) { ExpectRefused("scenes/game.json", ReadGameSettings, GetParam()); }
// The generator replaces GoogleTest's default index with the row's name, giving
// DamagedContent/GameSettingsDamage.IsRefused/HugeSpeed, so a single case can be picked with a
// filter and adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(DamagedContent, GameSettingsDamage, ::testing::ValuesIn(kGameDamage),
                         [](const auto& param) { return std::string(param.param.name); });

std::string Loading(const std::function<void(json&)>& change, const std::string& raw = {}) {
    return Damaged(Shipped("scenes/loading.json"), change, raw);
}

// Scene numbers are refused for two separate reasons. 7 is outside the range 0 to 2, while 0 and 1
// are inside it but would lead back to a loading scene, so they need the other message. 4294967298
// cut to 32 bits would be 2, a number in range. The duplicate sceneNumber in boot is 0, which
// BootNamesItself shows is refused on its own, so the "duplicate key" text is what tells the two
// apart.
const Damage kLoadingDamage[] = {
    {"LoadingNamesTheBootScene", [] { return Loading([](json& c) { c["loading"]["sceneNumber"] = 0; }); },
     "loading.sceneNumber", "the game would never leave the loading screen"},
    {"LoadingNamesItself", [] { return Loading([](json& c) { c["loading"]["sceneNumber"] = 1; }); },
     "loading.sceneNumber", "the game would never leave the loading screen"},
    {"BootNamesItself", [] { return Loading([](json& c) { c["boot"]["sceneNumber"] = 0; }); }, "boot.sceneNumber",
     "the game would never leave the loading screen"},
    {"WaitsABillionSeconds", [] { return Loading([](json& c) { c["loading"]["timeNeeded"] = 1e9; }); },
     "loading.timeNeeded", "must be between 0 and 60"},
    {"WaitsForEver", [] { return Loading([](json& c) { c["loading"]["timeNeeded"] = "@RAW@"; }, "1e999"); },
     "loading.timeNeeded", "a number too large to hold"},
    {"NegativeWait", [] { return Loading([](json& c) { c["boot"]["timeNeeded"] = -1; }); }, "boot.timeNeeded",
     "must be between 0 and 60"},
    {"SceneNumberPast32Bits", [] { return Loading([](json& c) { c["loading"]["sceneNumber"] = 4294967298u; }); },
     "loading.sceneNumber", "(got 4294967298)"},
    {"NoSuchScene", [] { return Loading([](json& c) { c["loading"]["sceneNumber"] = 7; }); }, "loading.sceneNumber",
     "must be between 0 and 2"},
    {"UnknownKey", [] { return Loading([](json& c) { c["loading"]["delay"] = 1; }); }, "loading.delay", "unknown key"},
    {"UnknownSection", [] { return Loading([](json& c) { c["menu"] = json::object(); }); }, "menu", "unknown key"},
    {"DuplicateKey", [] { return Loading([](json& c) { c["boot"]["@KEY@"] = 0; }, "\"sceneNumber\":0"); },
     "boot.sceneNumber", "duplicate key"},
    {"WrongType", [] { return Loading([](json& c) { c["loading"]["timeNeeded"] = "1"; }); }, "loading.timeNeeded",
     "expected a number"},
    {"DeepNesting", [] { return Loading([](json& c) { c["boot"] = "@RAW@"; }, kDeep); }, "boot[0]",
     "nested deeper than"},
    {"NoSuchSimulatedTier",
     [] { return Loading([](json& c) { c["boot"]["deviceinfo"]["deviceLevelSimulation"] = 9; }); },
     "boot.deviceinfo.deviceLevelSimulation", "must be between 0 and 5"},
    {"WeakModelNotAString",
     [] { return Loading([](json& c) {
              // The first entry is an acceptable string, so the error must name index 1 and not
              // merely the list.
              c["boot"]["deviceinfo"]["BadDevices"] = {"SM-J2", 7};
          }); },
     "boot.deviceinfo.BadDevices[1]", "a model-name fragment"},
    {"UnboundedWeakModels",
     [] { return Loading([](json& c) { c["boot"]["deviceinfo"]["BadDevices"] = "@RAW@"; }, Zeros(100000)); },
     "boot.deviceinfo.BadDevices", "must have at most 256 entries"},
    {"UnknownDeviceKey", [] { return Loading([](json& c) { c["boot"]["deviceinfo"]["simulate"] = true; }); },
     "boot.deviceinfo.simulate", "unknown key"},
};

class LoadingSettingsDamage : public ::testing::TestWithParam<Damage> {};
TEST_P(LoadingSettingsDamage, IsRefused) { ExpectRefused("scenes/loading.json", ReadLoadingSettings, GetParam()); }
INSTANTIATE_TEST_SUITE_P(DamagedContent, LoadingSettingsDamage, ::testing::ValuesIn(kLoadingDamage),
                         [](const auto& param) { return std::string(param.param.name); });

// Edits kPatch, so these cases do not depend on the patches the game ships.
std::string Patch(const std::function<void(json&)>& change, const std::string& raw = {}) {
    return Damaged(kPatch, change, raw);
}

// The whole numbers are chosen for what 32 bits would make of them: 4294967299 is 2^32 + 3 and
// would turn into 3, a valid lane, and 2147483648 is one more than the largest signed 32-bit
// value. 1e400 is past the largest double, about 1.8e308, and so has to go in as raw text, whereas
// 1e30 and 1e9 are ordinary doubles that only a range check stops.
const Damage kPatchDamage[] = {
    {"LanePast32Bits", [] { return Patch([](json& c) { c["groups"]["starting"][0]["lane"] = 4294967299u; }); },
     "groups.starting[0].lane", "a lane is -3, 0 or 3"},
    {"HugeSceneryHeight", [] { return Patch([](json& c) { c["scenery"][0]["height"] = 1e30; }); }, "scenery[0].height",
     "must be above 0 and at most 200"},
    {"InfiniteVehicleSpeed", [] { return Patch([](json& c) { c["groups"]["easy"][0]["speed"] = "@RAW@"; }, "1e400"); },
     "groups.easy[0].speed", "a number too large to hold"},
    {"CoinRowOfTwoBillion", [] { return Patch([](json& c) { c["coins"][0]["count"] = 2147483648u; }); },
     "coins[0].count", "must be between 1 and 100"},
    {"NegativeLength", [] { return Patch([](json& c) { c["groups"]["starting"][0]["length"] = -1; }); },
     "groups.starting[0].length", "must be between 0 and 1000"},
    {"WrongType", [] { return Patch([](json& c) { c["gates"][0]["z"] = "10"; }); }, "gates[0].z", "expected a number"},
    {"UnknownKey", [] { return Patch([](json& c) { c["props"][0]["stays"] = true; }); }, "props[0].stays",
     "unknown key"},
    {"DuplicateKey", [] { return Patch([](json& c) { c["lessons"][0]["@KEY@"] = 0; }, "\"z\":24"); }, "lessons[0].z",
     "duplicate key"},
    {"DeepNesting", [] { return Patch([](json& c) { c["groups"]["hard"] = "@RAW@"; }, kDeep); }, "groups.hard[0]",
     "nested deeper than"},
    {"UnboundedRows",
     [] {
         // 100000 rows, each with the lane and z of the base's own coin row, so the number of rows
         // is the fault to report. The comma goes before each row but the first, and the closing
         // bracket is added when the text is handed over.
         std::string rows = "[";
         for (int i = 0; i < 100000; ++i) rows += std::string(i ? "," : "") + R"({"lane": 0, "z": 12})";
         return Patch([](json& c) { c["coins"] = "@RAW@"; }, rows + "]");
     },
     "coins", "must have at most 256 entries"},
    {"HugeLessonLength", [] { return Patch([](json& c) { c["lessons"][0]["length"] = 1e9; }); }, "lessons[0].length",
     "must be positive and at most 1000"},
    {"PowerUpPointInTheSky", [] { return Patch([](json& c) { c["powerup"]["y"] = 1e9; }); }, "powerup.y",
     "must be between 0 and 20"},
    {"NegativeDrivingTime", [] { return Patch([](json& c) { c["groups"]["easy"][0]["timeLimit"] = -3; }); },
     "groups.easy[0].timeLimit", "must be between 0 and 600"},
    {"HugePatch", [] { return Patch([](json& c) { c["length"] = 1e9; }); }, "length",
     "must be positive and at most 1000"},
    {"ObstacleBeyondThePatch", [] { return Patch([](json& c) { c["groups"]["starting"][0]["z"] = 1e30; }); },
     "groups.starting[0].z", "outside the patch"},
};

class PatchDamage : public ::testing::TestWithParam<Damage> {};
TEST_P(PatchDamage, IsRefused) { ExpectRefused("patches/e.json", ReadPatch, GetParam()); }
INSTANTIATE_TEST_SUITE_P(DamagedContent, PatchDamage, ::testing::ValuesIn(kPatchDamage),
                         [](const auto& param) { return std::string(param.param.name); });

std::string Controller(const std::function<void(json&)>& change, const std::string& raw = {}) {
    return Damaged(kController, change, raw);
}
// Returns a reference into the document, so assigning through it edits the copy being damaged. In
// kController, state 0 is run and state 1 is jump.
json& StateOf(json& c, int state) { return c["layers"][0]["states"][state]; }

// For faults inside a behaviour the expected entry stops at behaviours[0], and the position within
// it belongs to the message, as in "length[1]: must be between 0 and 100". Rows for new behaviour
// settings need the same split. 4294967296 is exactly 2^32, which cut to 32 bits would be 0 and so
// in range.
const Damage kControllerDamage[] = {
    {"HugeLength", [] { return Controller([](json& c) { StateOf(c, 0)["length"] = 1e300; }); },
     "layers[0].states[0].length", "at most 3600"},
    {"InfiniteLength", [] { return Controller([](json& c) { StateOf(c, 1)["length"] = "@RAW@"; }, "-1e400"); },
     "layers[0].states[1].length", "a number too large to hold"},
    {"NegativeWeight", [] { return Controller([](json& c) { c["layers"][0]["weight"] = -1; }); }, "layers[0].weight",
     "must be between 0 and 1"},
    {"WrongType", [] { return Controller([](json& c) { StateOf(c, 1)["loop"] = "yes"; }); }, "layers[0].states[1].loop",
     "expected true or false"},
    {"UnknownKey", [] { return Controller([](json& c) { StateOf(c, 1)["lenght"] = 1; }); },
     "layers[0].states[1].lenght", "unknown key"},
    {"DuplicateKey", [] { return Controller([](json& c) { StateOf(c, 1)["@KEY@"] = 0; }, "\"length\":9"); },
     "layers[0].states[1].length", "duplicate key"},
    {"DeepNesting", [] { return Controller([](json& c) { c["parameters"] = "@RAW@"; }, kDeep); }, "parameters[0]",
     "nested deeper than"},
    {"UnboundedStates",
     [] {
         // The states are complete and have distinct names, s0 to s9999, so neither a missing
         // setting nor a repeated name can be the reason for refusal; only the count is left.
         std::string states = "[";
         for (int i = 0; i < 10000; ++i) {
             states +=
                 std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "length": 1, "loop": true})";
         }
         return Controller([](json& c) { c["layers"][0]["states"] = "@RAW@"; }, states + "]");
     },
     "layers[0].states", "must have at most 256 entries"},
    {"BehaviourLengthPast32Bits",
     [] { return Controller([](json& c) { StateOf(c, 0)["behaviours"][0]["length"][1] = 4294967296u; }); },
     "layers[0].states[0].behaviours[0]", "length[1]: must be between 0 and 100"},
    {"BehaviourUnknownKey", [] { return Controller([](json& c) { StateOf(c, 0)["behaviours"][0]["lenght"] = 1; }); },
     "layers[0].states[0].behaviours[0]", "unknown key \"lenght\""},
    {"BehaviourEndlessList",
     [] { return Controller([](json& c) { StateOf(c, 0)["behaviours"][0]["length"] = "@RAW@"; }, Zeros(100000)); },
     "layers[0].states[0].behaviours[0]", "length: must have at most 5 entries"},
    {"HugeThreshold",
     [] { return Controller([](json& c) { StateOf(c, 0)["transitions"][0]["when"][0]["above"] = 1e30; }); },
     "layers[0].states[0].transitions[0].when[0].above", "must be between -1e+06 and 1e+06"},
    {"HugeDefault", [] { return Controller([](json& c) { c["parameters"][0]["default"] = -1e30; }); },
     "parameters[0].default", "must be between"},
    {"HugeName", [] { return Controller([](json& c) { StateOf(c, 1)["name"] = std::string(4 << 20, 'n'); }); },
     "layers[0].states[1].name", "longer than 128 bytes"},
};

class ControllerDamage : public ::testing::TestWithParam<Damage> {};
TEST_P(ControllerDamage, IsRefused) { ExpectRefused("animation/t.json", ReadController, GetParam()); }
INSTANTIATE_TEST_SUITE_P(DamagedContent, ControllerDamage, ::testing::ValuesIn(kControllerDamage),
                         [](const auto& param) { return std::string(param.param.name); });

std::string Layout(const std::function<void(json&)>& change, const std::string& raw = {}) {
    return Damaged(kLayout, change, raw);
}
// A reference to the node named A in kLayout; its child B is NodeA(c)["children"][0].
json& NodeA(json& c) { return c["canvases"][0]["children"][0]; }

// Two forms of path appear here. Range, type and unknown-key faults within node A expect its name
// after the index, "children[0] (A)". A number too large, a repeated key, nesting, too many
// entries and an overlong name expect plain indices. A new row has to use the form that goes with
// its kind of fault. 1099511627776 is 2^40, whose low 32 bits are all zero, so a truncated limit
// would pass as 0.
const Damage kLayoutDamage[] = {
    {"InfiniteAnchor", [] { return Layout([](json& c) { NodeA(c)["rect"]["anchor"][0] = "@RAW@"; }, "1e400"); },
     "canvases[0].children[0].rect.anchor[0]", "a number too large to hold"},
    {"HugeAnchor", [] { return Layout([](json& c) { NodeA(c)["rect"]["anchor"][1] = 1e30; }); },
     "canvases[0].children[0] (A).rect.anchor[1]", "must be between -1 and 2"},
    {"NegativeTextSize", [] { return Layout([](json& c) { NodeA(c)["text"]["size"] = -40; }); },
     "canvases[0].children[0] (A).text.size", "must be above 0"},
    {"WrongType", [] { return Layout([](json& c) { NodeA(c)["rect"]["pos"] = "x"; }); },
     "canvases[0].children[0] (A).rect.pos", "expected two numbers"},
    {"UnknownKey", [] { return Layout([](json& c) { NodeA(c)["children"][0]["imag"] = json::object(); }); },
     "canvases[0].children[0] (A).children[0] (B).imag", "unknown key"},
    {"DuplicateKey", [] { return Layout([](json& c) { NodeA(c)["@KEY@"] = 0; }, "\"name\":\"Z\""); },
     "canvases[0].children[0].name", "duplicate key"},
    {"DeepNesting",
     [] {
         // Nested nodes and not bare brackets, so the text has the shape of a real layout all the
         // way down. Each node adds an object and a list, so 50000 nodes make 100000 levels, and
         // the second loop closes them in the same number of steps.
         std::string deep;
         for (int i = 0; i < 50000; ++i) deep += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
         for (int i = 0; i < 50000; ++i) deep += "]}";
         return Layout([](json& c) { NodeA(c)["children"][0] = "@RAW@"; }, deep);
     },
     "canvases[0].children[0].children[0]", "nested deeper than"},
    {"UnboundedChildren",
     [] {
         std::string children = "[";
         for (int i = 0; i < 100000; ++i) children += std::string(i ? "," : "") + "{}";
         return Layout([](json& c) { c["canvases"][0]["children"] = "@RAW@"; }, children + "]");
     },
     "canvases[0].children", "must have at most 512 entries"},
    {"PrizePast32Bits", [] { return Layout([](json& c) { c["mysteryBox"]["prizes"][0]["coins"] = 2147483648u; }); },
     "mysteryBox.prizes[0].coins", "must be between 0 and 1000000"},
    {"HugeInputLimit", [] { return Layout([](json& c) { NodeA(c)["input"]["limit"] = 1099511627776u; }); },
     "canvases[0].children[0] (A).input.limit", "must be between 0 and 1000"},
    {"NegativePrice", [] { return Layout([](json& c) { c["mysteryBox"]["price"] = -500; }); }, "mysteryBox.price",
     "must be between 0 and 1000000"},
    {"HugeName", [] { return Layout([](json& c) { NodeA(c)["name"] = std::string(4 << 20, 'A'); }); },
     "canvases[0].children[0].name", "longer than 128 bytes"},
    {"ZeroWeightPrize", [] { return Layout([](json& c) { c["mysteryBox"]["prizes"][0]["weight"] = 0; }); },
     "mysteryBox.prizes[0].weight", "must be above 0"},
};

class LayoutDamage : public ::testing::TestWithParam<Damage> {};
TEST_P(LayoutDamage, IsRefused) { ExpectRefused("ui/menus.json", ReadLayout, GetParam()); }
INSTANTIATE_TEST_SUITE_P(DamagedContent, LayoutDamage, ::testing::ValuesIn(kLayoutDamage),
                         [](const auto& param) { return std::string(param.param.name); });

// The catalogue names patches by name, never by path.
TEST(DamagedContent, ACatalogueNamesPatchesOnlyByName) {
    // The process id keeps test processes running at the same time from writing to, or removing,
    // each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("lanerunner-damaged-catalogue-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the catalogue is loaded below. With a named stream the loader could find
    // it still empty.
    std::ofstream(folder / "catalogue.json") << R"({"opening": ["../../secret"], "pool": []})";
    std::string error;
    // This check and the next are non-fatal, so the folder is still removed at the end when one of
    // them fails.
    EXPECT_FALSE(LoadPatchCatalogue(folder.string(), error));
    EXPECT_NE(error.find("catalogue.json: opening[0]: expected a patch name (letters, digits, _ and -), not "
                         "\"../../secret\""),
              std::string::npos)
        << error;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lr::test
