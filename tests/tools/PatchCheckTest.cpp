// The content checker on small patch sets written for each case, and on the shipped content. Every fault must name
// the file, the entry and what is wrong; a group with no way through must say where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/patchcheck/ContentCheck.h"
#include "tools/patchcheck/WayThrough.h"

namespace lr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A patch that passes every check: one low barrier in each group, open track at both ends.
json CleanPatch() {
    // Low barriers stand in starting and easy, a high barrier in medium and a train in hard. The
    // fault cases rely on these places: the train fills lane 3 from z 20 to 40, well clear of the
    // end at 60, and the coins of the easy group run in lane 0 while that group's barrier is in
    // lane -3. Moving an entry here can change which faults a case draws.
    return json::parse(R"({
      "length": 60,
      "recycleTriggerZ": 1,
      "groups": {
        "starting": [{"kind": "lowBarrier", "lane": 0, "z": 30}],
        "easy": [{"kind": "lowBarrier", "lane": -3, "z": 30}],
        "medium": [{"kind": "highBarrier", "lane": 0, "z": 30}],
        "hard": [{"kind": "train", "lane": 3, "z": 20}]
      },
      "coins": [{"lane": 0, "z": 12, "count": 10, "group": "easy"}]
    })");
}

// A tutorial that teaches every obstacle it has: the right lesson before a train in the middle lane, the up lesson
// just before a low barrier in the right lane (where the right swipe took the runner), then open-all and the finish.
json SoundTutorial() {
    // Cases below address these entries by index: lessons[0] is right, [1] up, [2] openAll and [3]
    // finish, and the next obstacle pushed becomes groups.always[2]. The up lesson is 2.5 before
    // its barrier, near enough for the jump to clear it, and the finish at 95 leaves 35 units of
    // track before the patch ends.
    return json::parse(R"({
      "length": 130,
      "recycleTriggerZ": 120,
      "groups": {
        "always": [
          {"kind": "train", "lane": 0, "z": 20},
          {"kind": "lowBarrier", "lane": 3, "z": 52.5}
        ]
      },
      "lessons": [
        {"kind": "right", "z": 12},
        {"kind": "up", "z": 50},
        {"kind": "openAll", "z": 75},
        {"kind": "finish", "z": 95}
      ]
    })");
}

// A set of content files: scenes/game.json and the patches folder with its catalogue, written under a folder of
// its own for each test.
class ContentSet {
public:
    // Starts as a sound set, so that a test changes one thing and sees the fault of that change
    // alone. Patch "e" is the pool's only one and the usual one to spoil, which leaves the four
    // opening patches as they were.
    ContentSet() {
        for (const char* name : {"a", "b", "c", "d", "e"}) patches[name] = CleanPatch();
        catalogue = json::parse(R"({"opening": ["a", "b", "c", "d"], "pool": ["e"]})");
    }

    // Writes the set to disk, runs the checker on it and deletes it again. The set itself is not
    // changed. The folder name has to differ between tests, because the process id only separates
    // one process from another.
    ContentReport Check(const std::string& folderName) const {
        // The process id in the name: other checkouts on the machine may run these tests at the same time.
        const fs::path root =
            fs::path(::testing::TempDir()) / ("patchcheck_" + std::to_string(::getpid()) + "_" + folderName);
        // An earlier run that was cut short may have left files under this name, and a stray patch
        // would be reported as a fault.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "patches");
        // Each stream here is a temporary, closed and flushed at the end of its statement, so the
        // files are complete before CheckContent reads them. An empty object is enough for the
        // scene in these cases.
        std::ofstream(root / "scenes" / "game.json") << "{}";
        std::ofstream(root / "patches" / "catalogue.json") << catalogue.dump();
        for (const auto& [name, text] : raw) std::ofstream(root / "patches" / (name + ".json")) << text;
        for (const auto& [name, content] : patches) {
            // A raw text replaces the patch of the same name; without this test, the sound patch
            // would overwrite the broken file.
            if (!raw.count(name)) std::ofstream(root / "patches" / (name + ".json")) << content.dump();
        }
        ContentReport report = CheckContent(root.string());
        // The overload with an error code does not throw, so a failed clean-up cannot cost the
        // test its report.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return report;
    }

    // Keyed by the name the catalogue uses, which is also the file's name without ".json".
    std::map<std::string, json> patches;
    std::map<std::string, std::string> raw;  // files written as they stand, in place of a patch
    json catalogue;
};

// One fault to a line, for the message of a failing check.
std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    return all;
}

// Finds the text anywhere in a line, so a case may give only the start of a message. Other faults
// in the report do not matter here: a spoilt patch may well break more than one rule.
bool Reports(const ContentReport& report, const std::string& fault) {
    for (const std::string& line : report.faults) {
        if (line.find(fault) != std::string::npos) return true;
    }
    return false;
}

TEST(PatchCheckTest, ASetOfSoundPatchesIsAccepted) {
    const ContentReport report = ContentSet().Check("clean");
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_EQ(report.patches, 5);
    // Five patches with four groups each: 5 x 4 = 20.
    EXPECT_EQ(report.groups, 20);
}

TEST(PatchCheckTest, ASetWithATutorialThatTeachesEveryObstacleIsAccepted) {
    ContentSet content;
    // The tutorial is named in the catalogue as well as written, since a patch the catalogue does
    // not name is itself a fault.
    content.catalogue["tutorial"] = "t";
    content.patches["t"] = SoundTutorial();
    const ContentReport report = content.Check("tutorial");
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_EQ(report.tutorials, 1);
}

// The catalogue's tutorial, spoilt by `spoil`.
void Tutorial(ContentSet& c, void (*spoil)(json&)) {
    // Begins with the sound tutorial, so the spoiling step is the only cause of a fault. A plain
    // function pointer is enough for `spoil`, as the lambdas passed in capture nothing.
    c.catalogue["tutorial"] = "t";
    c.patches["t"] = SoundTutorial();
    spoil(c.patches["t"]);
}

// One broken set and the message it must draw. `name` serves twice, as the test's name and as the
// folder's, so it must be unique and made of letters, digits or underscores.
struct FaultCase {
    const char* name;
    void (*spoil)(ContentSet&);
    const char* fault;  // the whole message, or its beginning where the rest is detail
};

// Each entry spoils a fresh ContentSet, so the order of the cases has no effect. The expected text
// spells out the file and entry path, indices included, and so depends on the patches built above.
const FaultCase kFaultCases[] = {
    // Schema errors.
    {"NotJson", [](ContentSet& c) { c.raw["e"] = "{\"length\": 60,"; }, "patches/e.json: not valid JSON"},
    {"WrongType", [](ContentSet& c) { c.patches["e"]["length"] = "long"; },
     "patches/e.json: length: expected a number"},
    {"MissingKey", [](ContentSet& c) { c.patches["e"].erase("recycleTriggerZ"); },
     "patches/e.json: recycleTriggerZ: missing"},
    {"MisspeltKey", [](ContentSet& c) { c.patches["e"]["lenght"] = 60; }, "patches/e.json: lenght: unknown key"},
    {"BadLane", [](ContentSet& c) { c.patches["e"]["groups"]["easy"][0]["lane"] = 2; },
     "patches/e.json: groups.easy[0].lane: a lane is -3, 0 or 3"},
    {"ObstacleOutsideThePatch", [](ContentSet& c) { c.patches["e"]["groups"]["hard"][0]["z"] = 70; },
     "patches/e.json: groups.hard[0].z: outside the patch (0 to its length)"},
    {"TenCoinsAsText", [](ContentSet& c) { c.patches["e"]["coins"][0]["count"] = 9.5; },
     "patches/e.json: coins[0].count: expected a whole number"},
    {"CatalogueWithThreeOpeningPatches", [](ContentSet& c) { c.catalogue["opening"].erase(3); },
     "patches/catalogue.json: opening: needs exactly four patches (it has 3)"},
    // Unknown kinds.
    {"UnknownObstacleKind", [](ContentSet& c) { c.patches["e"]["groups"]["medium"][0]["kind"] = "tram"; },
     "patches/e.json: groups.medium[0].kind: unknown obstacle kind \"tram\""},
    {"UnknownGroup", [](ContentSet& c) { c.patches["e"]["groups"]["extreme"] = json::array(); },
     "patches/e.json: groups.extreme: unknown key"},
    {"UnknownSceneryKind",
     [](ContentSet& c) { c.patches["e"]["scenery"] = json::parse(R"([{"kind": "castle", "side": "left", "z": 0}])"); },
     "patches/e.json: scenery[0].kind: unknown scenery kind \"castle\""},
    {"UnknownLessonKind",
     [](ContentSet& c) { c.patches["e"]["lessons"] = json::parse(R"([{"kind": "sideways", "z": 20}])"); },
     "patches/e.json: lessons[0].kind: unknown lesson \"sideways\""},
    {"LessonOutsideThePatch",
     [](ContentSet& c) { c.patches["e"]["lessons"] = json::parse(R"([{"kind": "up", "z": 59.5}])"); },
     "patches/e.json: lessons[0]: outside the patch"},
    {"LessonOfNoLength",
     [](ContentSet& c) { c.patches["e"]["lessons"] = json::parse(R"([{"kind": "down", "z": 20, "length": 0}])"); },
     "patches/e.json: lessons[0].length: must be positive"},
    // Overlapping obstacles: within a group, and a group's obstacle with one of the always group.
    {"OverlapInAGroup",
     [](ContentSet& c) {
         // The train already there covers z 20 to 40 in lane 3, so a barrier at 30 stands inside
         // it.
         c.patches["e"]["groups"]["hard"].push_back(json::parse(R"({"kind": "lowBarrier", "lane": 3, "z": 30})"));
     },
     "patches/e.json: groups.hard[1]: the lowBarrier overlaps the train of groups.hard[0]"},
    {"OverlapWithTheAlwaysGroup",
     [](ContentSet& c) {
         // The always obstacles stand together with whichever group is shown, so a bush at 29.8
         // meets the easy barrier at 30 although they are in different groups.
         c.patches["e"]["groups"]["always"] = json::parse(R"([{"kind": "bush", "lane": -3, "z": 29.8}])");
     },
     "patches/e.json: groups.always[0]: the bush overlaps the lowBarrier of groups.easy[0]"},
    // Coin rows that are not ten coins.
    {"NineCoins", [](ContentSet& c) { c.patches["e"]["coins"][0]["count"] = 9; },
     "patches/e.json: coins[0]: a coin row has 10 coins; this one has 9"},
    {"ElevenCoins", [](ContentSet& c) { c.patches["e"]["coins"][0]["count"] = 11; },
     "patches/e.json: coins[0]: a coin row has 10 coins; this one has 11"},
    // Missing references.
    {"CatalogueNamesAMissingPatch", [](ContentSet& c) { c.catalogue["pool"].push_back("nowhere"); },
     "patches/catalogue.json: pool[1]: no patch \"nowhere\""},
    {"CatalogueNamesAMissingTutorial", [](ContentSet& c) { c.catalogue["tutorial"] = "lesson"; },
     "patches/catalogue.json: tutorial: no patch \"lesson\""},
    {"PatchTheCatalogueNeverNames", [](ContentSet& c) { c.patches["stray"] = CleanPatch(); },
     "patches/stray.json: not named by patches/catalogue.json, so the game never lays it"},
    {"CoinRowOfAGroupThePatchLacks",
     [](ContentSet& c) {
         // Entered as the tutorial and not left unnamed. It has no lessons, so it may draw other
         // faults as well; only the coin row's is looked for.
         c.catalogue["tutorial"] = "t";
         c.patches["t"] = CleanPatch();
         c.patches["t"]["groups"].erase("hard");
         c.patches["t"]["coins"][0]["group"] = "hard";
     },
     "patches/t.json: coins[0]: belongs to groups.hard, which this patch does not have"},
    // Placement faults.
    {"CoinInsideAnObstacle",
     [](ContentSet& c) {
         // The row's first coin, at z 22, is already within the train that begins at 20, hence
         // "coin 0" in the message.
         c.patches["e"]["coins"].push_back(json::parse(R"({"lane": 3, "z": 22, "count": 10, "group": "hard"})"));
     },
     "patches/e.json: coins[1]: coin 0 (z 22.0, height 0.8) is inside the train of groups.hard[0]"},
    {"SceneryBothHiddenInJetAndLowEnd",
     [](ContentSet& c) {
         // Each flag is valid alone; only the two together are refused.
         c.patches["e"]["scenery"] = json::parse(
             R"([{"kind": "pole", "side": "left", "z": 5, "length": 1, "height": 9, "hideInJet": true, "lowEnd": true}])");
     },
     "patches/e.json: scenery[0]: both hideInJet and lowEnd"},
    {"BareGroupInARunPatch", [](ContentSet& c) { c.patches["e"]["groups"]["medium"] = json::array(); },
     "patches/e.json: groups.medium: no obstacles; when the patch shows this group its track is bare"},
    {"ObstaclePastThePatchEnd", [](ContentSet& c) { c.patches["e"]["groups"]["hard"][0]["z"] = 45; },
     "patches/e.json: groups.hard[0]: runs past the patch's end (to z 65.0 of 60.0)"},
    {"ObstacleNearThePatchEnd", [](ContentSet& c) { c.patches["e"]["groups"]["hard"][0]["z"] = 35; },
     "patches/e.json: groups.hard[0]: ends at z 55.0, within 10 of the patch's end (60.0)"},
    {"VehicleInTheStartingGroup",
     [](ContentSet& c) {
         // Lane 3 is free in the starting group, whose barrier is in lane 0, so the bus overlaps
         // nothing and the fault is about its group.
         c.patches["e"]["groups"]["starting"].push_back(
             json::parse(R"({"kind": "bus", "lane": 3, "z": 40, "trigger": 15})"));
     },
     "patches/e.json: groups.starting[1]: a moving vehicle here is never put back when the patch is reused"},
    // Tutorials that ask for what they do not teach, or do not end.
    {"UntaughtObstacleAfterTheLastLesson",
     [](ContentSet& c) {
         Tutorial(c, [](json& t) {
             // At z 80 the barrier comes after the last teaching lesson and before the finish at
             // 95, in lane 3, where the right lesson has put the runner.
             t["groups"]["always"].push_back(json::parse(R"({"kind": "lowBarrier", "lane": 3, "z": 80})"));
         });
     },
     "patches/t.json: groups.always[2]: a runner that does what the hints say runs into the lowBarrier at speed 7.0"},
    {"LessonTooFarBeforeItsObstacle", [](ContentSet& c) { Tutorial(c, [](json& t) { t["lessons"][1]["z"] = 40; }); },
     "patches/t.json: groups.always[1]: a runner that does what the hints say runs into the lowBarrier at speed 7.0"},
    {"LaneLessonMetWhereItHoldsNothing",
     [](ContentSet& c) { Tutorial(c, [](json& t) { t["lessons"][0]["kind"] = "left"; }); },
     "patches/t.json: lessons[0]: a runner that does what the hints say meets this left lesson in the middle lane, "
     "where it does not hold the runner"},
    {"TutorialWithoutAFinish", [](ContentSet& c) { Tutorial(c, [](json& t) { t["lessons"].erase(3); }); },
     "patches/t.json: lessons: no finish lesson"},
    {"ObstacleBeyondTheFinish",
     [](ContentSet& c) {
         Tutorial(c, [](json& t) {
             // Past the finish at 95 but still within the patch's 130, so this is not the fault of
             // an obstacle outside the patch.
             t["groups"]["always"].push_back(json::parse(R"({"kind": "lowBarrier", "lane": 3, "z": 100})"));
         });
     },
     "patches/t.json: groups.always[2]: the lowBarrier reaches past the finish (lessons[3], finish at z 95.0)"},
    {"FinishTooNearThePatchEnd", [](ContentSet& c) { Tutorial(c, [](json& t) { t["lessons"][3]["z"] = 110; }); },
     "patches/t.json: lessons[3]: the run ends 1.5 s after the finish"},
    {"TutorialWithoutLessons", [](ContentSet& c) { Tutorial(c, [](json& t) { t.erase("lessons"); }); },
     "patches/t.json: lessons: the tutorial patch has none"},
};

// Empty, but TEST_P needs a fixture class that carries the parameter's type.
class PatchCheckFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Prints the expected text and the whole report on failure, so a reworded message can be told from
// a missing check.
TEST_P(PatchCheckFaultTest, IsRefusedWithAMessageNamingFileAndEntry) {
    ContentSet content;
    GetParam().spoil(content);
    const ContentReport report = content.Check(GetParam().name);
    EXPECT_TRUE(Reports(report, GetParam().fault)) << "expected: " << GetParam().fault << "\ngot:\n"
                                                   << Joined(report.faults);
}

// The generator puts the case's name in place of a number, so a failing run reads as "NineCoins"
// and not as an index.
INSTANTIATE_TEST_SUITE_P(Faults, PatchCheckFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

TEST(PatchCheckTest, AGroupWithNoWayThroughIsReportedWithItsZRange) {
    // Trains across all three lanes from z 30, and nothing to climb them by.
    ContentSet content;
    // Trains 20 long from z 30 end at 50, just far enough from the patch's end at 60 not to draw
    // the near-end fault. The blocked way is then the only thing to report.
    content.patches["e"]["groups"]["hard"] = json::parse(R"([
        {"kind": "train", "lane": -3, "z": 30},
        {"kind": "train", "lane": 0, "z": 30},
        {"kind": "train", "lane": 3, "z": 30}
    ])");
    const ContentReport report = content.Check("blocked");
    // ASSERT, because the lines below read faults[0], which must exist. A second fault would mean
    // that the same wall was reported twice or that another rule was broken.
    ASSERT_EQ(report.faults.size(), 1u) << Joined(report.faults);
    // Stops just before the second z, so that std::stof can read the number from there and ignore
    // the text after it.
    const std::string prefix = "patches/e.json: groups.hard: no way through between z 30.0 and ";
    ASSERT_EQ(report.faults[0].rfind(prefix, 0), 0u) << report.faults[0];
    // The stretch ends where the last path dies: at the trains' front, or a few units on, on a jump that came down
    // short of their roofs.
    const float to = std::stof(report.faults[0].substr(prefix.size()));
    EXPECT_GE(to, 30.0f);
    EXPECT_LE(to, 35.0f);
    // A wall blocks at more than the start speed; the message gives the first speed and then, in
    // brackets, the others.
    EXPECT_NE(report.faults[0].find("at speed 7.0 (and at "), std::string::npos) << report.faults[0];
}

// The way-through search on its own: groups a player gets through by each of the runner's moves, and groups that
// leave no way, with where they block.
std::vector<ObstacleDef> Row(ObstacleKind kind, float z, std::initializer_list<float> lanes, float length = 0.0f) {
    // Puts one obstacle of the kind in each given lane at the same z. A length of 0, the default,
    // means the kind's own length from ShapeOf; a positive one overrides it.
    std::vector<ObstacleDef> row;
    for (float lane : lanes) {
        ObstacleDef def;
        def.kind = kind;
        def.lane = lane;
        def.z = z;
        def.length = length > 0.0f ? length : ShapeOf(kind).length;
        row.push_back(def);
    }
    return row;
}

// Keeps the order of the parts, which matters where a test names an obstacle by its index: the
// first part's obstacles come first.
std::vector<ObstacleDef> Join(std::initializer_list<std::vector<ObstacleDef>> parts) {
    std::vector<ObstacleDef> all;
    for (const std::vector<ObstacleDef>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// For a passable case the two z values are not read and keep their zeros.
struct WayCase {
    const char* name;
    std::vector<ObstacleDef> obstacles;
    bool passable;
    float blockedFrom = 0.0f;  // where a blocked group's obstacles begin
    float blockedBy = 0.0f;    // the furthest its last path may get
};

std::vector<WayCase> WayCases() {
    using K = ObstacleKind;
    // Each passable row spans the lanes so that the named move is needed: a row across all three
    // cannot be avoided by changing lane. For a wall, 20 and 25 mean that the block starts exactly
    // at 20 and the last path gets no further than 25. The long high barriers allow up to 40,
    // their far end, because a runner can roll in under them before its roll runs out.
    return {
        {"ChangeLaneAroundATrain", Row(K::Train, 20, {-3.0f, 0.0f}), true},
        {"JumpALowBarrierRow", Row(K::LowBarrier, 20, {-3.0f, 0.0f, 3.0f}), true},
        {"JumpABushRow", Row(K::Bush, 20, {-3.0f, 0.0f, 3.0f}), true},
        {"RollUnderAHighBarrierRow", Row(K::HighBarrier, 20, {-3.0f, 0.0f, 3.0f}), true},
        {"RampOntoTrainRoofs", Join({Row(K::Ramp, 20, {0.0f}), Row(K::Train, 28, {-3.0f, 0.0f, 3.0f})}), true},
        {"JumpThenRoll",
         Join({Row(K::LowBarrier, 20, {-3.0f, 0.0f, 3.0f}), Row(K::HighBarrier, 35, {-3.0f, 0.0f, 3.0f})}), true},
        {"TrainWall", Row(K::Train, 20, {-3.0f, 0.0f, 3.0f}), false, 20.0f, 25.0f},
        {"TrainWallBehindAnOpenBarrierRow",
         Join({Row(K::LowBarrier, 20, {-3.0f, 0.0f, 3.0f}), Row(K::Train, 40, {-3.0f, 0.0f, 3.0f})}), false, 40.0f,
         45.0f},
        {"HighBarriersTooLongToRollUnder", Row(K::HighBarrier, 20, {-3.0f, 0.0f, 3.0f}, 20.0f), false, 20.0f, 40.0f},
    };
}

// Every group is tried at every run speed, since a jump or roll covers more ground the faster the
// runner goes, and a group open at 7 could be closed later.
TEST(WayThroughTest, EveryMoveOfTheRunnerFindsItsWayAndAWallIsLocated) {
    const RunnerModel runner;
    const std::vector<RunSpeed> speeds = RunSpeeds(runner);
    for (const WayCase& c : WayCases()) {
        SCOPED_TRACE(c.name);
        for (const RunSpeed& speed : speeds) {
            const WayThroughResult result = FindWayThrough(c.obstacles, speed, runner);
            // ASSERT, since the blocked range checked below means nothing when the answer itself
            // is wrong.
            ASSERT_EQ(result.Passable(), c.passable) << "at speed " << speed.forward;
            if (c.passable) continue;
            // The wall must stop the runner whichever lane it starts in, not just one of them.
            EXPECT_EQ(result.blockedLanes, kAllStartLanes) << "at speed " << speed.forward;
            EXPECT_FLOAT_EQ(result.blockedFrom, c.blockedFrom) << "at speed " << speed.forward;
            EXPECT_GE(result.blockedTo, c.blockedFrom) << "at speed " << speed.forward;
            EXPECT_LE(result.blockedTo, c.blockedBy) << "at speed " << speed.forward;
        }
    }
}

// The scripted runner makes only the moves it is given, where it is given them.
TEST(WayThroughTest, AScriptedRunnerPassesByItsMovesAloneAndNamesWhatItRunsInto) {
    using K = ObstacleKind;
    struct Case {
        const char* name;
        std::vector<ObstacleDef> obstacles;
        std::vector<MoveAt> moves;
        int hit;  // index of the obstacle run into, -1 none
    };
    // Index 0 is the barrier at 20 and index 1 the train at 40, which is what `hit` refers to in
    // the cases.
    const std::vector<ObstacleDef> barrierThenTrain = Join({Row(K::LowBarrier, 20, {0.0f}), Row(K::Train, 40, {0.0f})});
    // A jump at 19.5 clears the barrier at 20 and leaves the train, so the hit is 1; a change to
    // the right at 35 avoids that too and gives -1. A jump at 5 has come down long before a
    // barrier at 40, so the hit is 0.
    const Case cases[] = {
        {"NoMoveRunsIntoTheFirst", barrierThenTrain, {}, 0},
        {"AJumpAtTheBarrierThenTheTrain", barrierThenTrain, {{19.5f, RunnerMove::Jump}}, 1},
        {"AJumpThenALaneChange", barrierThenTrain, {{19.5f, RunnerMove::Jump}, {35.0f, RunnerMove::Right}}, -1},
        {"AJumpThatComesDownBeforeTheBarrier", Row(K::LowBarrier, 40, {0.0f}), {{5.0f, RunnerMove::Jump}}, 0},
        {"ARollUnderAHighBarrier", Row(K::HighBarrier, 20, {0.0f}), {{19.5f, RunnerMove::Roll}}, -1},
        {"AnObstacleInAnotherLaneNeedsNoMove", Row(K::Train, 20, {3.0f}), {}, -1},
    };
    const RunnerModel runner;
    for (const Case& c : cases) {
        for (const RunSpeed& speed : RunSpeeds(runner)) {
            // The 1 is the starting lane, the middle one: obstacles in lane 0 are met without a
            // move and the train in lane 3 is not.
            const ScriptedRunResult result = RunScripted(c.obstacles, c.moves, 1, speed, runner);
            EXPECT_EQ(result.hit, c.hit) << c.name << " at speed " << speed.forward;
        }
    }
}

// The searches above are only as good as this list, so its ends are pinned: it begins at 7 and
// reaches at least 18.4. The steps between are free as long as they rise.
TEST(WayThroughTest, TheRunsSpeedsGoFromTheStartSpeedPastTheTop) {
    const std::vector<RunSpeed> speeds = RunSpeeds(RunnerModel{});
    // front() and back() on an empty vector are undefined, so the test stops here if there are no
    // speeds.
    ASSERT_FALSE(speeds.empty());
    EXPECT_FLOAT_EQ(speeds.front().forward, 7.0f);
    EXPECT_GE(speeds.back().forward, 18.4f);
    // Strictly greater, so a repeated speed fails as well.
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_GT(speeds[i].forward, speeds[i - 1].forward);
}

TEST(WayThroughTest, TheRunnerModelIsTheGamesHitVolume) {
    std::string error;
    const RunnerModel model = LoadRunnerModel(std::string(LR_ASSET_DIR) + "/scenes/game.json", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_FLOAT_EQ(model.halfSize, 0.45f);
    EXPECT_FLOAT_EQ(model.height, 1.75f);
    // Half of 1.75 is 0.875, so the centre is at 1.025 for the bottom to be at 0.15. The
    // subtraction rounds, hence the tolerance.
    EXPECT_NEAR(model.centreY - model.height * 0.5f, 0.15f, 1e-5f);  // the bottom stands clear of the feet
    EXPECT_FLOAT_EQ(model.startSpeed, 7.0f);
}

// The shipped tutorial passes; with its last lane lesson taken out, the train after the roll is one the player meets
// with no hint, and that is refused by its entry, with the lesson before it.
TEST(PatchCheckTest, TheShippedTutorialTeachesEveryObstacleAndOneUntaughtIsRefused) {
    std::ifstream in(std::string(LR_ASSET_DIR) + "/patches/tutorial.json");
    // Kept as JSON next to the parsed patch, because the test edits it further down and parses it
    // a second time.
    json content = json::parse(in);
    std::string error;
    std::optional<PatchDef> patch = ParsePatch(content.dump(), "patches/tutorial.json", error);
    ASSERT_TRUE(patch) << error;
    const RunnerModel runner = LoadRunnerModel(std::string(LR_ASSET_DIR) + "/scenes/game.json", error);
    std::vector<std::string> faults;
    // Must pass before the edit, or a fault found afterwards could not be put down to the missing
    // lesson.
    CheckPatch(*patch, runner, faults);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    // A reference to the array inside `content`, so erasing from it changes what is dumped and
    // parsed again.
    json::array_t& lessons = content["lessons"].get_ref<json::array_t&>();
    // Searches from the back, which gives the last right lesson and not the first.
    const auto last =
        std::find_if(lessons.rbegin(), lessons.rend(), [](const json& l) { return l["kind"] == "right"; });
    ASSERT_NE(last, lessons.rend());
    // Read before the erase, which makes `last` invalid.
    const float lessonZ = (*last)["z"].get<float>();
    // A reverse iterator's base() is one place after its element. For a lesson at index 3,
    // last.base() points at 4 and std::next(last).base() at 3, the one to erase.
    lessons.erase(std::next(last).base());
    patch = ParsePatch(content.dump(), "patches/tutorial.json", error);
    ASSERT_TRUE(patch) << error;
    // The obstacle that lesson taught: the first one after it.
    const std::vector<ObstacleDef>& always = patch->groups[static_cast<size_t>(PatchGroup::Always)];
    // Takes the first match in the list's order, which is the nearest obstacle only while the
    // always group is listed by rising z.
    const auto taught = std::find_if(always.begin(), always.end(), [&](const ObstacleDef& o) { return o.z > lessonZ; });
    ASSERT_NE(taught, always.end());
    // CheckPatch is given the same vector again, so it is emptied to hold the second check's
    // faults alone.
    faults.clear();
    CheckPatch(*patch, runner, faults);
    // Exactly one: the checker must stop at the untaught obstacle and not go on to blame those
    // behind it.
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    // The entry and kind are taken from the parsed patch, so the test still holds when the
    // tutorial's obstacles are moved or renumbered.
    EXPECT_EQ(faults[0].rfind("patches/tutorial.json: " + taught->entry +
                                  ": a runner that does what the hints say "
                                  "runs into the " +
                                  KindName(taught->kind) + " at speed 7.0",
                              0),
              0u)
        << faults[0];
    EXPECT_NE(faults[0].find("; give it a lesson of its own"), std::string::npos) << faults[0];
}

TEST(PatchCheckTest, AllShippedContentIsAccepted) {
    const ContentReport report = CheckContent(LR_ASSET_DIR);
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    // A lower bound, so new patches do not break the test, while a checker that found no files,
    // and so no faults, would still fail.
    EXPECT_GE(report.patches, 13);
}

}  // namespace
}  // namespace lr
