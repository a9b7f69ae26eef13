#include "tools/patchcheck/ContentCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/content/ContentReader.h"
#include "runner/CharacterSettings.h"

namespace lr {
namespace {

// Touching is fine (a ramp ending where its train begins, two trains end to end); overlapping by more is not.
constexpr float kTouch = 1e-3f;
// A coin's radius, for the test that it is clear of obstacles.
constexpr float kCoinRadius = 0.3f;
constexpr int kCoinsPerRow = 10;
// Open track kept at both ends of every patch, so any two patches laid end to end leave twice this between their
// obstacles: at the top speed over a second, in which the runner lands from a jump or a roof's end and can choose
// its next move whatever the patch before asked of it.
constexpr float kOpenEnd = 10.0f;
// A recycle trigger retires the oldest active patch: the one the runner is leaving as it enters this one. It fires
// when the runner's hit volume (0.45 ahead of its middle) reaches the trigger's front (0.25 before its z); from 1
// into the patch the runner's feet are on this patch's floor by then, not on the one that vanishes.
constexpr float kRecycleFrom = 1.0f;
// Start triggers and recycle triggers are volumes this deep along z.
constexpr float kTriggerDepth = 0.5f;

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string GroupEntry(size_t group) { return std::string("groups.") + kPatchGroupNames[group]; }

// The space an obstacle takes at its starting place: its box, or for a ramp the wedge under its top face.
struct Extent {
    glm::vec3 min{0.0f}, max{0.0f};
    bool wedge = false;

    // Height of a ramp's top face at z.
    float RampTop(float z) const {
        const float t = std::clamp((z - min.z) / (max.z - min.z), 0.0f, 1.0f);
        return min.y + (max.y - min.y) * t;
    }
    bool Overlaps(const Extent& other) const {
        for (int axis = 0; axis < 3; ++axis) {
            if (min[axis] >= other.max[axis] - kTouch || other.min[axis] >= max[axis] - kTouch) return false;
        }
        return true;
    }
    // Whether a ball of radius r at p reaches inside.
    bool Holds(const glm::vec3& p, float r) const {
        if (p.x + r <= min.x || p.x - r >= max.x || p.z + r <= min.z || p.z - r >= max.z) return false;
        if (wedge) return p.y - r < RampTop(p.z + r);
        return p.y + r > min.y && p.y - r < max.y;
    }
};

Extent ExtentOf(const ObstacleDef& def) {
    Extent e;
    if (def.kind == ObstacleKind::Ramp) {
        const KindShape shape = ShapeOf(def.kind);
        const float length = def.length > 0.0f ? def.length : shape.length;
        e.min = {def.lane - shape.width * 0.5f, 0.0f, def.z};
        e.max = {def.lane + shape.width * 0.5f, shape.bottom + shape.height, def.z + length};
        e.wedge = true;
        return e;
    }
    const ObstacleBox box = BoxOf(def);
    e.min = box.center - box.size * 0.5f;
    e.max = box.center + box.size * 0.5f;
    return e;
}

// An obstacle with where it came from.
struct Placed {
    const ObstacleDef* def;
    Extent extent;
};

std::vector<Placed> PlacedOf(const PatchDef& patch, std::initializer_list<size_t> groups) {
    std::vector<Placed> placed;
    for (size_t g : groups) {
        for (const ObstacleDef& def : patch.groups[g]) placed.push_back({&def, ExtentOf(def)});
    }
    return placed;
}

std::string Describe(const ObstacleDef& def) { return std::string("the ") + KindName(def.kind) + " of " + def.entry; }

void CheckObstacles(const PatchDef& patch, std::vector<std::string>& faults) {
    const std::string file = patch.source + ": ";
    if (patch.recycleTriggerZ < kRecycleFrom - kTouch) {
        faults.push_back(file + Format("recycleTriggerZ: at z %.1f the trigger fires while the runner still stands on "
                                       "the patch before, which it retires; put it at %.1f or beyond",
                                       patch.recycleTriggerZ, kRecycleFrom));
    }
    for (size_t g = 0; g < patch.groups.size(); ++g) {
        for (const ObstacleDef& def : patch.groups[g]) {
            const float end = def.z + def.length;
            if (end > patch.length + kTouch) {
                faults.push_back(file + def.entry +
                                 Format(": runs past the patch's end (to z %.1f of %.1f); the next "
                                        "patch is drawn at random and may have anything there",
                                        end, patch.length));
            } else if (end > patch.length - kOpenEnd + kTouch) {
                faults.push_back(file + def.entry +
                                 Format(": ends at z %.1f, within %.0f of the patch's end (%.1f); keep the end open, "
                                        "the next patch may begin with anything",
                                        end, kOpenEnd, patch.length));
            }
            if (def.z < kOpenEnd - kTouch) {
                faults.push_back(file + def.entry +
                                 Format(": begins at z %.1f, within %.0f of the patch's start; keep the start open, "
                                        "the runner may still be landing from the patch before",
                                        def.z, kOpenEnd));
            }
            if (!IsVehicle(def.kind)) continue;
            if (g == static_cast<size_t>(PatchGroup::Starting) || g == static_cast<size_t>(PatchGroup::Always)) {
                faults.push_back(file + def.entry +
                                 ": a moving vehicle here is never put back when the patch is reused; moving vehicles "
                                 "belong in easy, medium or hard");
            }
            if (def.triggerZ - patch.recycleTriggerZ < kTriggerDepth - kTouch) {
                faults.push_back(file + def.entry +
                                 Format(": its start trigger (z %.1f) is not beyond the recycle trigger (z %.1f), "
                                        "which puts the patch's vehicles back and stops them as the runner enters",
                                        def.triggerZ, patch.recycleTriggerZ));
            }
            if (def.triggerZ > def.z + kTouch) {
                faults.push_back(file + def.entry +
                                 Format(": its start trigger (z %.1f) lies beyond its front (z %.1f): the runner "
                                        "reaches the vehicle before starting it",
                                        def.triggerZ, def.z));
            }
        }
    }
    // Each shown group together with the always group; a pair inside the always group is reported once.
    std::set<std::pair<const ObstacleDef*, const ObstacleDef*>> reported;
    constexpr size_t always = static_cast<size_t>(PatchGroup::Always);
    for (size_t g = 0; g < always; ++g) {
        const std::vector<Placed> placed = PlacedOf(patch, {g, always});
        for (size_t i = 0; i < placed.size(); ++i) {
            for (size_t j = i + 1; j < placed.size(); ++j) {
                if (!placed[i].extent.Overlaps(placed[j].extent)) continue;
                if (!reported.insert({placed[i].def, placed[j].def}).second) continue;
                faults.push_back(file + placed[j].def->entry + ": the " + KindName(placed[j].def->kind) + " overlaps " +
                                 Describe(*placed[i].def));
            }
        }
    }
}

void CheckCoins(const PatchDef& patch, std::vector<std::string>& faults) {
    const std::string file = patch.source + ": ";
    constexpr size_t always = static_cast<size_t>(PatchGroup::Always);
    for (const CoinRowDef& row : patch.coins) {
        if (row.count != kCoinsPerRow) {
            faults.push_back(file + row.entry + ": a coin row has " + std::to_string(kCoinsPerRow) +
                             " coins; this one has " + std::to_string(row.count));
        }
        const size_t rowGroup = static_cast<size_t>(row.group);
        if (rowGroup != always && patch.groups[rowGroup].empty()) {
            faults.push_back(file + row.entry + ": belongs to " + GroupEntry(rowGroup) +
                             ", which this patch does not have");
        }
        const float last = row.z + row.spacing * static_cast<float>(std::max(row.count - 1, 0));
        if (row.z < 0.0f || last > patch.length + kTouch) {
            faults.push_back(
                file + row.entry +
                Format(": runs from z %.1f to %.1f, outside the patch (0 to %.1f)", row.z, last, patch.length));
        }
        // A row of the always group shows with every group; a row of one group shows with it and always.
        const size_t group = static_cast<size_t>(row.group);
        const std::vector<Placed> placed =
            group == always ? PlacedOf(patch, {0, 1, 2, 3, 4}) : PlacedOf(patch, {group, always});
        bool found = false;
        for (int i = 0; i < row.count && !found; ++i) {
            float y = row.y;
            if (row.arc && row.count > 1) {
                // The arc the game lays: 2 units up at the middle of the row.
                const float t = static_cast<float>(i) / static_cast<float>(row.count - 1);
                y += 8.0f * t * (1.0f - t);
            }
            const glm::vec3 coin(row.lane, y, row.z + row.spacing * static_cast<float>(i));
            for (const Placed& p : placed) {
                if (!p.extent.Holds(coin, kCoinRadius)) continue;
                faults.push_back(file + row.entry + ": coin " + std::to_string(i) +
                                 Format(" (z %.1f, height %.1f) is inside ", coin.z, coin.y) + Describe(*p.def));
                found = true;
                break;
            }
        }
    }
    if (patch.powerup) {
        for (const Placed& p : PlacedOf(patch, {0, 1, 2, 3, 4})) {
            if (!p.extent.Holds(*patch.powerup, kCoinRadius)) continue;
            faults.push_back(file + "powerup: the power-up point is inside " + Describe(*p.def));
            break;
        }
    }
}

std::string LaneNames(int lanes) {
    static const char* names[3] = {"left", "middle", "right"};
    std::vector<std::string> parts;
    for (int lane = 0; lane < 3; ++lane) {
        if (lanes & (1 << lane)) parts.push_back(names[lane]);
    }
    if (parts.size() == 1) return "the " + parts[0] + " lane";
    return "the " + parts[0] + " and " + parts[1] + " lanes";
}

void CheckWaysThrough(const PatchDef& patch, const RunnerModel& runner, std::vector<std::string>& faults) {
    constexpr size_t always = static_cast<size_t>(PatchGroup::Always);
    const std::vector<RunSpeed> speeds = RunSpeeds(runner);
    bool alwaysAloneDone = false;
    for (size_t g = 0; g < always; ++g) {
        // A group without obstacles shows the always group alone; that is searched, and reported, once.
        const bool alone = patch.groups[g].empty();
        if (alone && alwaysAloneDone) continue;
        alwaysAloneDone = alwaysAloneDone || alone;
        std::vector<ObstacleDef> shown = patch.groups[g];
        shown.insert(shown.end(), patch.groups[always].begin(), patch.groups[always].end());
        if (shown.empty()) continue;

        WayThroughResult first;
        float firstSpeed = 0.0f;
        int failing = 0;
        for (const RunSpeed& speed : speeds) {
            const WayThroughResult result = FindWayThrough(shown, speed, runner);
            if (result.Passable()) continue;
            if (failing++ == 0) {
                first = result;
                firstSpeed = speed.forward;
            }
        }
        if (failing == 0) continue;
        std::string fault = patch.source + ": " + GroupEntry(alone ? always : g) + ": no way through ";
        if (first.blockedLanes != kAllStartLanes) fault += "from " + LaneNames(first.blockedLanes) + " ";
        fault += Format("between z %.1f and %.1f at speed %.1f", first.blockedFrom, first.blockedTo, firstSpeed);
        if (failing > 1) fault += " (and at " + std::to_string(failing - 1) + " more speeds)";
        faults.push_back(fault);
    }
}

// The tutorial run ends this long after the runner enters the finish lesson (UIManager::kTutorialEndDelay).
constexpr float kTutorialEndDelay = 1.5f;

std::string LessonAt(const LessonDef& lesson) {
    return lesson.entry + ", " + LessonKindName(lesson.kind) + Format(" at z %.1f", lesson.z);
}

const char* MoveName(RunnerMove move) {
    switch (move) {
        case RunnerMove::Left: return "a lane change to the left";
        case RunnerMove::Right: return "a lane change to the right";
        case RunnerMove::Jump: return "a jump";
        case RunnerMove::Roll: return "a roll";
    }
    return "a move";
}

// The tutorial must teach everything it asks of the player before its finish: it counts as played only at the
// finish, so a runner that dies on the way plays the whole of it again at the next start. The check plays it as a
// player who does exactly what the hints say: each lesson that holds the runner is answered at once with its move,
// and nothing else is done (out of a lesson's volume no move passes anyway). That runner must get past every
// obstacle at every speed of a run (the speed ramp runs on while a lesson holds the runner), so each obstacle is
// either passed by the move of the lesson before it or has a lesson of its own. Lane lessons hold the runner only
// in the lane they teach from, so that player must meet each in that lane; and nothing may stand beyond the finish,
// where the runner runs on until the run ends.
void CheckTutorial(const PatchDef& patch, const RunnerModel& runner, std::vector<std::string>& faults) {
    const std::string file = patch.source + ": ";
    std::vector<const LessonDef*> lessons;
    for (const LessonDef& lesson : patch.lessons) lessons.push_back(&lesson);
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const LessonDef* a, const LessonDef* b) { return a->z < b->z; });
    const auto finishAt = std::find_if(lessons.begin(), lessons.end(),
                                       [](const LessonDef* l) { return l->kind == LessonDef::Kind::Finish; });
    const LessonDef* finish = finishAt == lessons.end() ? nullptr : *finishAt;
    if (!finish) {
        faults.push_back(file +
                         "lessons: no finish lesson; the tutorial counts as played only at its finish, so "
                         "without one every start plays it again");
    }

    // The moves of the player who follows the hints, from the middle lane where the runner comes onto the patch.
    int lane = 1;
    std::vector<MoveAt> moves;
    std::vector<const LessonDef*> taught;  // the lesson of each move
    static const char* laneNames[3] = {"left", "middle", "right"};
    for (auto it = lessons.begin(); it != finishAt; ++it) {
        const LessonDef& lesson = **it;
        const bool right = lesson.kind == LessonDef::Kind::Right, left = lesson.kind == LessonDef::Kind::Left;
        if (right || left) {
            if (lane != (right ? 1 : 2)) {
                faults.push_back(file + lesson.entry + ": a runner that does what the hints say meets this " +
                                 LessonKindName(lesson.kind) + " lesson in the " + laneNames[lane] +
                                 " lane, where it does not hold the runner (a right lesson holds in the middle lane, "
                                 "a left lesson in the right lane)");
                continue;
            }
            moves.push_back({lesson.z, right ? RunnerMove::Right : RunnerMove::Left});
            lane += right ? 1 : -1;
        } else if (lesson.kind == LessonDef::Kind::Up || lesson.kind == LessonDef::Kind::Down) {
            moves.push_back({lesson.z, lesson.kind == LessonDef::Kind::Up ? RunnerMove::Jump : RunnerMove::Roll});
        } else {
            continue;
        }
        taught.push_back(&lesson);
    }

    // Every group shows on the tutorial track.
    std::vector<ObstacleDef> shown;
    for (const std::vector<ObstacleDef>& group : patch.groups) {
        for (const ObstacleDef& def : group) {
            if (finish && def.z + def.length > finish->z + kTouch) {
                faults.push_back(file + def.entry + ": the " + KindName(def.kind) + " reaches past the finish (" +
                                 LessonAt(*finish) +
                                 "); the tutorial asks for nothing after it, and the runner runs on until the run "
                                 "ends");
                continue;
            }
            shown.push_back(def);
        }
    }
    const std::vector<RunSpeed> speeds = RunSpeeds(runner);
    if (finish) {
        const float top = speeds.back().forward;
        const float runOut = top * kTutorialEndDelay + runner.halfSize;
        if (finish->z + runOut > patch.length + kTouch) {
            faults.push_back(file + finish->entry +
                             Format(": the run ends %.1f s after the finish, %.1f further on at speed %.1f",
                                    kTutorialEndDelay, runOut, top) +
                             Format("; this one leaves %.1f of track", patch.length - finish->z));
        }
    }

    // The player who follows the hints, at every speed; each obstacle it runs into is reported once, at the first
    // speed where it does.
    std::vector<int> failing(shown.size(), 0);
    std::vector<float> firstSpeed(shown.size(), 0.0f);
    for (const RunSpeed& speed : speeds) {
        const ScriptedRunResult result = RunScripted(shown, moves, 1, speed, runner);
        if (result.Passed()) continue;
        const size_t hit = static_cast<size_t>(result.hit);
        if (failing[hit]++ == 0) firstSpeed[hit] = speed.forward;
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (failing[i] == 0) continue;
        const ObstacleDef& def = shown[i];
        std::string fault = file + def.entry + ": a runner that does what the hints say runs into the " +
                            KindName(def.kind) + Format(" at speed %.1f", firstSpeed[i]);
        if (failing[i] > 1) fault += " (and at " + std::to_string(failing[i] - 1) + " more speeds)";
        // The last lesson before it, and what it asked for.
        const LessonDef* before = nullptr;
        for (auto it = lessons.begin(); it != finishAt && (*it)->z <= def.z; ++it) before = *it;
        if (!before) {
            fault += "; no lesson comes before it";
        } else {
            fault += "; the last lesson before it (" + LessonAt(*before) + ")";
            const auto move = std::find(taught.begin(), taught.end(), before);
            if (move == taught.end()) {
                fault += " teaches no move";
            } else {
                fault += std::string(" asks for ") + MoveName(moves[static_cast<size_t>(move - taught.begin())].move) +
                         ", which does not get the runner past it";
            }
        }
        faults.push_back(fault + "; give it a lesson of its own");
    }
}

// What the catalogue does with each patch.
struct CatalogueUse {
    std::set<std::string> named;  // every patch it names
    std::set<std::string> laid;   // patches of the opening list and the pool: laid in runs with their groups
    std::string first;            // the first opening patch, where every run starts
    std::string tutorial;         // the first run's only patch
};

// Read leniently: the catalogue's own mistakes are reported where the game's loader reads it.
CatalogueUse ReadCatalogueUse(const std::string& path) {
    CatalogueUse use;
    ContentReader reader = ContentReader::FromFile(path);
    const ContentEntry catalogue = reader.Root();
    if (!reader.Ok()) return use;
    for (const char* key : {"opening", "pool"}) {
        const ContentEntry list = catalogue[key];
        const size_t count = list.List();
        for (size_t i = 0; i < count; ++i) {
            if (!list[i].IsString()) continue;
            const std::string name = list[i].String();
            if (use.laid.empty() && std::string(key) == "opening") use.first = name;
            use.laid.insert(name);
            use.named.insert(name);
        }
    }
    if (const ContentEntry tutorial = catalogue["tutorial"]; tutorial.IsString()) {
        use.tutorial = tutorial.String();
        use.named.insert(use.tutorial);
    }
    return use;
}

// The faults that depend on how the catalogue uses a patch.
void CheckUse(const PatchDef& patch, const CatalogueUse& use, const RunnerModel& runner,
              std::vector<std::string>& faults) {
    const std::string file = patch.source + ": ";
    if (!use.named.empty() && !use.named.count(patch.name)) {
        faults.push_back(file + "not named by patches/catalogue.json, so the game never lays it");
    }
    constexpr size_t always = static_cast<size_t>(PatchGroup::Always);
    if (use.laid.count(patch.name)) {
        // A patch of a run shows one of its four groups each time it is laid; an empty one is a stretch of bare
        // track that the score's difficulty never reaches.
        for (size_t g = 0; g < always; ++g) {
            if (patch.groups[g].empty()) {
                faults.push_back(file + GroupEntry(g) +
                                 ": no obstacles; when the patch shows this group its track "
                                 "is bare");
            }
        }
    }
    if (patch.name == use.tutorial && patch.lessons.empty()) {
        faults.push_back(file +
                         "lessons: the tutorial patch has none, so nothing teaches the moves and no finish "
                         "ends the tutorial; every start plays it again");
    }
    if (patch.name == use.first &&
        patch.recycleTriggerZ + kTriggerDepth * 0.5f > runner.spawnZ - runner.halfSize - kTouch) {
        // Every trigger after this one fires as the runner enters its patch; this patch's own would fire under the
        // runner on its first laying and retire it, floor and all.
        faults.push_back(file + Format("recycleTriggerZ: every run starts on this patch (catalogue opening[0]) at z "
                                       "%.1f, and a trigger at %.1f is still ahead of the runner; the first one "
                                       "crossed must be the next patch's",
                                       runner.spawnZ, patch.recycleTriggerZ));
    }
    if (patch.name == use.first && !patch.groups[always].empty()) {
        faults.push_back(file + patch.groups[always].front().entry + ": the " +
                         KindName(patch.groups[always].front().kind) +
                         " stands where every run starts (catalogue opening[0]); that patch is laid with its groups "
                         "hidden, and its always group would still show");
    }
}

std::string Relative(std::string text, const std::string& folder) {
    // The loader names files by their full path; the checker names them from the assets folder.
    const std::string prefix = folder + "/";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        text.replace(at, prefix.size(), "patches/");
    }
    return text;
}

}  // namespace

// Scenery hidden for a jet flight is shown again after it, whatever hid it before: a piece also dropped on low-end
// phones would come back on them after the first flight.
void CheckScenery(const PatchDef& patch, std::vector<std::string>& faults) {
    for (const SceneryDef& piece : patch.scenery) {
        if (piece.hideInJet && piece.lowEnd) {
            faults.push_back(patch.source + ": " + piece.entry +
                             ": both hideInJet and lowEnd; the landing after a jet flight shows it again on low-end "
                             "phones, so drop one");
        }
    }
}

void CheckPatch(const PatchDef& patch, const RunnerModel& runner, std::vector<std::string>& faults) {
    CheckObstacles(patch, faults);
    CheckCoins(patch, faults);
    CheckScenery(patch, faults);
    CheckWaysThrough(patch, runner, faults);
    if (!patch.lessons.empty()) CheckTutorial(patch, runner, faults);
}

RunnerModel LoadRunnerModel(const std::string& sceneFile, std::string& error) {
    RunnerModel model;
    ContentReader reader = ContentReader::FromFile(sceneFile);
    // The game refuses keys it does not know in this file; the model takes only the runner's moves from it.
    const ContentEntry runner = reader.Root()["runner"];
    runner.Object();
    CharacterSettings character;
    ReadSettings(runner, character);
    model.startSpeed = character.FwdSpeed;
    model.speedDodge = character.SpeedDodge;
    model.jumpPower = character.JumpPower;
    model.rollPull = model.airPull * character.gravityMultiplayer;
    model.spawnZ = runner["position"].Vec3({-1000.0, 1000.0}, {0.0f, 0.0f, model.spawnZ}).z;
    const ContentEntry hit = runner["hitVolume"];
    if (hit.Object()) {
        model.halfSize = hit["radius"].Number(Above(0.0, 10.0), model.halfSize);
        model.height = hit["height"].Number(Above(0.0, 20.0), model.height);
        model.centreY = hit["centerY"].Number({-10.0, 10.0}, model.centreY);
    }
    if (!reader.Ok()) {
        error = reader.Error();
        return RunnerModel();
    }
    return model;
}

ContentReport CheckContent(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    ContentReport report;
    std::string error;
    const RunnerModel runner = LoadRunnerModel(assetsDir + "/scenes/game.json", error);
    if (!error.empty()) report.faults.push_back(error);
    report.speeds = static_cast<int>(RunSpeeds(runner).size());

    const std::string folder = assetsDir + "/patches";
    std::vector<fs::path> files;
    std::error_code listError;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, listError)) {
        if (entry.path().extension() == ".json" && entry.path().filename() != "catalogue.json") {
            files.push_back(entry.path());
        }
    }
    if (listError) {
        report.faults.push_back(folder + ": cannot list the patches folder");
        return report;
    }
    std::sort(files.begin(), files.end());

    const CatalogueUse use = ReadCatalogueUse(folder + "/catalogue.json");

    for (const fs::path& path : files) {
        const std::string source = "patches/" + path.filename().string();
        std::string parseError;
        std::optional<PatchDef> patch = LoadPatch(path.string(), source, parseError);
        if (!patch) {
            report.faults.push_back(parseError);
            continue;
        }
        ++report.patches;
        if (!patch->lessons.empty()) ++report.tutorials;
        CheckUse(*patch, use, runner, report.faults);
        CheckPatch(*patch, runner, report.faults);
        for (size_t g = 0; g < static_cast<size_t>(PatchGroup::Always); ++g) {
            if (!patch->groups[g].empty() || !patch->groups[static_cast<size_t>(PatchGroup::Always)].empty()) {
                ++report.groups;
            }
        }
    }

    // The catalogue and what it names, as the game reads them; a fault already reported for a file is not repeated.
    std::string catalogueError;
    if (!LoadPatchCatalogue(folder, catalogueError)) {
        const std::string fault = Relative(catalogueError, folder);
        if (std::find(report.faults.begin(), report.faults.end(), fault) == report.faults.end()) {
            report.faults.push_back(fault);
        }
    }
    return report;
}

}  // namespace lr
