/*
 * Turns JSON text into checked patch definitions and supplies the shape, tag and solid box of an
 * obstacle. Patch parsing runs through ReadPatch, which reads the patch length first, hands each
 * list to ReadList with the reader function for its element type, and tests the ContentReader for
 * failure at the end. The small readers can therefore report a problem on an entry and carry on
 * with a default. LoadPatchCatalogue sits on top: it turns names into file paths, loads the
 * patches one after another and stops at the first that fails. A result is either complete or
 * absent, with the reason in `error`.
 */
#include "world/PatchContent.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "platform/content/ContentReader.h"

namespace lr {
namespace {

struct KindEntry {
    const char* name;
    ObstacleKind kind;
};
// Read in both directions: ReadObstacle looks up a kind by its name in content, and KindName finds
// the name of a kind. A new kind needs a row here and a case in ShapeOf and TagOf, or it falls
// through to their generic results.
constexpr KindEntry kKinds[] = {
    {"train", ObstacleKind::Train},
    {"movingTrain", ObstacleKind::MovingTrain},
    {"bus", ObstacleKind::Bus},
    {"bush", ObstacleKind::Bush},
    {"lowBarrier", ObstacleKind::LowBarrier},
    {"highBarrier", ObstacleKind::HighBarrier},
    {"ramp", ObstacleKind::Ramp},
};

// The largest patch a format allows; every z and length of a patch lies within it.
constexpr double kMaxPatchLength = 1000.0;
constexpr size_t kMaxEntries = 256;  // obstacles of a group, coin rows, scenery pieces, gates, props, lessons
constexpr size_t kMaxNameBytes = 64;
constexpr Range kSpeed{0.0, 100.0};       // units per second
constexpr Range kSeconds{0.0, 600.0};     // a vehicle's time limit
constexpr Range kHeightAbove{0.0, 20.0};  // a coin row or a power-up point above the track
// Zero is allowed here, unlike in kLength, because ReadObstacle takes a length of 0 as a request
// for the kind's own length.
constexpr Range kOwnLength{0.0, kMaxPatchLength};
constexpr Range kLength = Above(0.0, kMaxPatchLength, "must be positive and at most 1000");
constexpr Range kSceneryHeight = Above(0.0, 200.0);
constexpr Range kSpacing = Above(0.0, 20.0, "must be positive and at most 20");

// A z inside the patch.
Range InsidePatch(float patchLength, const char* words = "outside the patch (0 to its length)") {
    return {0.0, patchLength, false, words};
}

// A lane: -3, 0 or 3, given as a whole number.
float Lane(const ContentEntry& entry) {
    // An absent lane gives the middle lane, with no message from this function.
    if (!entry.Exists()) return 0.0f;
    constexpr const char* kLanes = "a lane is -3, 0 or 3";
    // Tested before the range, so that 1.5 gets the same lane message as a whole number that is
    // off the lanes.
    if (!entry.IsWhole()) {
        entry.Fail(kLanes);
        return 0.0f;
    }
    const int32_t lane = entry.Whole({-3, 3, kLanes}, 0);
    // The range above still admits -2, -1, 1 and 2, which lie between lanes: a 2 is reported here
    // and the result becomes 0.
    if (lane != -3 && lane != 0 && lane != 3) {
        entry.Fail(kLanes);
        return 0.0f;
    }
    return static_cast<float>(lane);
}

// "left" or "right", as -1 or 1.
float Side(const ContentEntry& entry) {
    // An absent side means left. Text other than the two words is reported and then yields -1, so
    // the caller gets -1 or 1 in either case.
    const std::string side = entry.String("left", kMaxNameBytes);
    if (side != "left" && side != "right") entry.Fail("left or right");
    return side == "right" ? 1.0f : -1.0f;
}

// The order of reading matters: the kind comes first, because the default length and the right to
// driving keys depend on it, and z comes before the trigger, which defaults to it.
void ReadObstacle(const ContentEntry& e, float patchLength, ObstacleDef& out) {
    if (!e.Object({"kind", "lane", "z", "length", "speed", "trigger", "timeLimit", "stopOnHit"})) return;
    const ContentEntry kindEntry = e.Need("kind");
    const std::string kind = kindEntry.String({}, kMaxNameBytes);
    bool known = false;
    for (const KindEntry& k : kKinds) {
        if (kind == k.name) {
            out.kind = k.kind;
            known = true;
        }
    }
    // Only a string can be an unknown name, so a value of another type gets no such message here.
    // out.kind then keeps its default, which does no harm because ReadPatch drops a patch with a
    // failure.
    if (kindEntry.IsString() && !known) kindEntry.Fail("unknown obstacle kind " + Quoted(kind));
    out.lane = Lane(e.Need("lane"));
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    out.length = e["length"].Number(kOwnLength, 0.0f);
    // A bus with no length gets 9 and a train 20, so code that uses the definition later finds the
    // real length in it.
    if (out.length == 0.0f) out.length = ShapeOf(out.kind).length;
    const bool vehicle = IsVehicle(out.kind);
    // A speed on a parked train, for example, is reported as a mistake instead of being ignored.
    for (const char* key : {"speed", "trigger", "timeLimit", "stopOnHit"}) {
        if (!vehicle && e[key].Exists()) e.FailAt(key, "only moving vehicles have it");
    }
    if (vehicle) {
        out.speed = e["speed"].Number(kSpeed, out.speed);
        // With no trigger given, the start trigger lies at the vehicle's own z.
        out.triggerZ = e["trigger"].Number(InsidePatch(patchLength, "outside the patch"), out.z);
        out.timeLimit = e["timeLimit"].Number(kSeconds, out.timeLimit);
        out.stopOnHit = e["stopOnHit"].Flag(out.stopOnHit);
    }
}

void ReadCoins(const ContentEntry& e, float patchLength, CoinRowDef& out) {
    if (!e.Object({"group", "lane", "z", "spacing", "y", "count", "arc"})) return;
    const std::string group = e["group"].String("always", kMaxNameBytes);
    bool known = false;
    // The index doubles as the PatchGroup value, so the names must stay in the enum's order:
    // "hard" matches at i = 3, which is PatchGroup::Hard. An absent group reads as "always" and
    // matches at 4.
    for (size_t i = 0; i < kPatchGroupNames.size(); ++i) {
        if (group == kPatchGroupNames[i]) {
            out.group = static_cast<PatchGroup>(i);
            known = true;
        }
    }
    if (!known) e["group"].Fail("unknown group " + Quoted(group));
    out.lane = Lane(e.Need("lane"));
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    out.spacing = e["spacing"].Number(kSpacing, out.spacing);
    out.y = e["y"].Number(kHeightAbove, out.y);
    // The checker asks for exactly ten; the reader only keeps a row's coins to what a patch can hold.
    out.count = e["count"].Whole({1, 100}, out.count);
    out.arc = e["arc"].Flag(out.arc);
}

void ReadScenery(const ContentEntry& e, float patchLength, SceneryDef& out) {
    if (!e.Object({"kind", "side", "z", "length", "height", "hideInJet", "lowEnd"})) return;
    const ContentEntry kindEntry = e.Need("kind");
    const std::string kind = kindEntry.String({}, kMaxNameBytes);
    if (kind == "building") {
        out.kind = SceneryDef::Kind::Building;
    } else if (kind == "bridge") {
        out.kind = SceneryDef::Kind::Bridge;
    } else if (kind == "pole") {
        out.kind = SceneryDef::Kind::Pole;
    } else if (kindEntry.IsString()) {
        kindEntry.Fail("unknown scenery kind " + Quoted(kind));
    }
    // Read whatever the kind, so a bridge carries a side too, although it spans the track.
    out.side = Side(e["side"]);
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    out.length = e["length"].Number(kLength, out.length);
    out.height = e["height"].Number(kSceneryHeight, out.height);
    out.hideInJet = e["hideInJet"].Flag(out.hideInJet);
    out.lowEnd = e["lowEnd"].Flag(out.lowEnd);
}

void ReadGate(const ContentEntry& e, float patchLength, GateDef& out) {
    if (!e.Object({"lane", "z", "open"})) return;
    out.lane = Lane(e.Need("lane"));
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    // GateDef's own default is passed as the fallback, so a gate opens all the way unless content
    // says otherwise.
    out.open = e["open"].Flag(out.open);
}

void ReadProp(const ContentEntry& e, float patchLength, PropDef& out) {
    if (!e.Object({"side", "z", "staysOn"})) return;
    out.side = Side(e["side"]);
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    out.staysOn = e["staysOn"].Flag(out.staysOn);
}

// LessonKindName reads this table backwards, so a kind's name is the same word that content uses.
constexpr std::pair<const char*, LessonDef::Kind> kLessonKinds[] = {
    {"left", LessonDef::Kind::Left},     {"right", LessonDef::Kind::Right},       {"up", LessonDef::Kind::Up},
    {"down", LessonDef::Kind::Down},     {"closeAll", LessonDef::Kind::CloseAll}, {"openAll", LessonDef::Kind::OpenAll},
    {"finish", LessonDef::Kind::Finish},
};

void ReadLesson(const ContentEntry& e, float patchLength, LessonDef& out) {
    if (!e.Object({"kind", "z", "length", "canGiveInput"})) return;
    const ContentEntry kindEntry = e.Need("kind");
    const std::string kind = kindEntry.String({}, kMaxNameBytes);
    bool known = false;
    for (const auto& [name, value] : kLessonKinds) {
        if (kind == name) {
            out.kind = value;
            known = true;
        }
    }
    if (kindEntry.IsString() && !known) kindEntry.Fail("unknown lesson " + Quoted(kind));
    out.z = e.Need("z").Number(InsidePatch(patchLength), 0.0f);
    out.length = e["length"].Number(kLength, out.length);
    out.canGiveInput = e["canGiveInput"].Flag(out.canGiveInput);
    // The end of the volume is checked as well as its start: in a patch of 60, z 55 with length 10
    // ends at 65 and fails, while length 5 ends at 60 and passes. The Ok test skips the sum once
    // something has failed, since z or length may then be mere defaults.
    if (e.Reader().Ok() && out.z + out.length > patchLength) e.Fail("outside the patch");
}

// Reads a list in file order, starting each element from its type's defaults. T needs an `entry`
// field, which receives the element's path for later messages. An element whose read gives up
// early is still appended; the failure on the reader later discards the whole patch.
template <class T, class Read>
void ReadList(const ContentEntry& list, float patchLength, std::vector<T>& out, Read read) {
    const size_t count = list.List(0, kMaxEntries);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ContentEntry item = list[i];
        T def;
        read(item, patchLength, def);
        def.entry = item.Path();
        out.push_back(std::move(def));
    }
}

// Cuts the folders and the last extension: "patches/a.json" gives "a", and "a.b.json" gives "a.b".
// A path with no slash or no dot keeps that part whole.
std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A patch is named by its file's stem in the patches folder; a name is never a path.
bool IsPatchName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    for (char c : name) {
        // Dots and slashes are not in the set, so a name such as "../a" is refused before it is
        // joined to the folder.
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<PatchDef> ReadPatch(ContentReader& reader, std::string& error) {
    PatchDef patch;
    patch.source = reader.Source();
    patch.name = Stem(reader.Source());
    const ContentEntry root = reader.Root();
    root.Object({"length", "recycleTriggerZ", "groups", "coins", "powerup", "scenery", "gates", "props", "lessons"});
    // Read before the rest, because it is the upper bound of the z values below: with a length of
    // 60, a z of 61 is refused.
    patch.length = root.Need("length").Number(kLength, patch.length);
    patch.recycleTriggerZ =
        root.Need("recycleTriggerZ").Number(InsidePatch(patch.length, "outside the patch"), patch.recycleTriggerZ);
    const ContentEntry groups = root["groups"];
    if (groups.Object({"starting", "easy", "medium", "hard", "always"})) {
        for (size_t i = 0; i < kPatchGroupNames.size(); ++i) {
            // One index picks both the name and the slot, which is what lets patch.groups be
            // addressed by PatchGroup.
            ReadList(groups[kPatchGroupNames[i]], patch.length, patch.groups[i], ReadObstacle);
        }
    }
    ReadList(root["coins"], patch.length, patch.coins, ReadCoins);
    ReadList(root["scenery"], patch.length, patch.scenery, ReadScenery);
    ReadList(root["gates"], patch.length, patch.gates, ReadGate);
    ReadList(root["props"], patch.length, patch.props, ReadProp);
    ReadList(root["lessons"], patch.length, patch.lessons, ReadLesson);
    const ContentEntry point = root["powerup"];
    // The point is optional. When it is absent patch.powerup stays empty, which a reader can tell
    // from a point at the origin.
    if (point.Exists() && point.Object({"lane", "z", "y"})) {
        const float lane = Lane(point.Need("lane"));
        const float z = point.Need("z").Number(InsidePatch(patch.length), 0.0f);
        const float y = point["y"].Number(kHeightAbove, 1.0f);
        patch.powerup = glm::vec3(lane, y, z);
    }
    // Values read after a mistake may be defaults, so a partly read patch is dropped here and not
    // returned.
    if (!reader.Ok()) {
        error = reader.Error();
        return std::nullopt;
    }
    return patch;
}

}  // namespace

// The four numbers are width, height, default length and the height of the underside. BoxOf builds
// the collider from them, so a change here moves the boxes of that kind in every patch.
KindShape ShapeOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return {2.6f, 3.2f, 20.0f, 0.0f};
        case ObstacleKind::MovingTrain: return {2.6f, 3.2f, 20.0f, 0.0f};
        case ObstacleKind::Bus: return {2.4f, 2.8f, 9.0f, 0.0f};
        case ObstacleKind::Bush: return {2.4f, 0.7f, 1.2f, 0.0f};
        case ObstacleKind::LowBarrier: return {2.6f, 1.0f, 0.4f, 0.0f};
        // The underside hangs at 1.2 and the top is at 2.4, which leaves the space below free.
        case ObstacleKind::HighBarrier: return {2.6f, 1.2f, 0.4f, 1.2f};
        // A ramp rises a little above a train roof, so that the runner's front clears the roof's edge when it
        // reaches the train: a ramp that ended level with the roof would put the feet into the train's front face.
        case ObstacleKind::Ramp: return {2.6f, 3.6f, 8.0f, 0.0f};
    }
    // Reached only by a value outside the enum, since the cases above cover each kind.
    return {2.6f, 1.0f, 1.0f, 0.0f};
}

const char* TagOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return "Train";
        case ObstacleKind::MovingTrain: return "MovingTrain";
        // A bus shares the train's tag, so code that compares tags, such as
        // StopVehiclesOnCollision::Blocks, treats the two alike. The tag cannot tell whether an
        // obstacle drives; IsVehicle answers that from the kind.
        case ObstacleKind::Bus: return "Train";
        case ObstacleKind::Bush: return "Bush";
        case ObstacleKind::Ramp: return "Ramp";
        case ObstacleKind::LowBarrier:
        case ObstacleKind::HighBarrier: return "Obstacles";
    }
    return "Obstacles";
}

const char* KindName(ObstacleKind kind) {
    for (const KindEntry& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

bool IsVehicle(ObstacleKind kind) { return kind == ObstacleKind::MovingTrain || kind == ObstacleKind::Bus; }

ObstacleBox BoxOf(const ObstacleDef& obstacle) {
    const KindShape shape = ShapeOf(obstacle.kind);
    // A definition that did not come through ReadObstacle may still hold 0, so the kind's length
    // is applied here as well.
    const float length = obstacle.length > 0.0f ? obstacle.length : shape.length;
    ObstacleBox box;
    box.tag = TagOf(obstacle.kind);
    if (obstacle.kind == ObstacleKind::Ramp) {
        // A slab whose top face rises from the track at z to the roof height at z + length.
        constexpr float kThickness = 0.4f;
        // For a ramp of height 3.6 and length 8 the angle is about 24.2 degrees and the slope
        // about 8.77, longer than the 8 units it covers on the ground.
        const float angle = std::atan2(shape.height, length);
        const float slope = std::sqrt(length * length + shape.height * shape.height);
        const glm::vec3 topMiddle(obstacle.lane, shape.height * 0.5f, obstacle.z + length * 0.5f);
        // Square to the top face, pointing up and back toward the patch start. Moving half the
        // thickness against it from the middle of that face gives the slab's centre: for the ramp
        // of length 8 that is y 1.62 and z + 4.08, not 1.8 and z + 4.
        const glm::vec3 normal(0.0f, std::cos(angle), -std::sin(angle));
        box.center = topMiddle - normal * (kThickness * 0.5f);
        box.size = {shape.width, kThickness, slope};
        // Negative, because a positive turn about x would lower the +z end, and the ramp has to
        // rise toward it.
        box.pitchDegrees = -glm::degrees(angle);
        return box;
    }
    // Definitions give the near end and the underside, while a box is placed by its centre: a high
    // barrier's is at 1.2 + 0.6 = 1.8.
    box.center = {obstacle.lane, shape.bottom + shape.height * 0.5f, obstacle.z + length * 0.5f};
    box.size = {shape.width, shape.height, length};
    return box;
}

const char* LessonKindName(LessonDef::Kind kind) {
    for (const auto& [name, value] : kLessonKinds) {
        if (value == kind) return name;
    }
    return "?";
}

// Text and files meet in ReadPatch, so the same rules hold for both.
std::optional<PatchDef> ParsePatch(std::string_view text, const std::string& source, std::string& error) {
    ContentReader reader = ContentReader::FromText(text, source);
    return ReadPatch(reader, error);
}

std::optional<PatchDef> LoadPatch(const std::string& path, const std::string& source, std::string& error) {
    ContentReader reader = ContentReader::FromFile(path, source);
    return ReadPatch(reader, error);
}

// Patches are kept in the order the catalogue lists them. A name listed twice is read twice and
// gives two entries.
std::optional<PatchCatalogue> LoadPatchCatalogue(const std::string& folder, std::string& error) {
    const std::string cataloguePath = folder + "/catalogue.json";
    ContentReader reader = ContentReader::FromFile(cataloguePath);
    const ContentEntry root = reader.Root();
    root.Object({"opening", "pool", "tutorial"});
    PatchCatalogue result;
    // A patch the catalogue names: its file must be there; its own mistakes are reported as its own.
    auto load = [&](const ContentEntry& entry) -> std::optional<PatchDef> {
        const std::string name = entry.String({}, kMaxNameBytes);
        // Without a readable name there is nothing to look up, so the first message is kept and no
        // second one is added.
        if (!reader.Ok()) return std::nullopt;
        if (!IsPatchName(name)) {
            entry.Fail("expected a patch name (letters, digits, _ and -), not " + Quoted(name));
            return std::nullopt;
        }
        const std::string source = "patches/" + name + ".json";
        const std::string path = folder + "/" + name + ".json";
        std::error_code failed;
        // The error_code form returns false instead of throwing, so a path that cannot be examined
        // counts as a missing patch.
        if (!std::filesystem::is_regular_file(path, failed)) {
            entry.Fail("no patch " + Quoted(name) + " (" + source + ": cannot be read)");
            return std::nullopt;
        }
        // A mistake inside the patch goes straight into `error` and leaves the catalogue's own
        // reader Ok.
        return LoadPatch(path, source, error);
    };
    for (const char* key : {"opening", "pool"}) {
        const ContentEntry list = root[key];
        // Both lists are required, so an absent one fails here too.
        if (!list.IsList()) {
            list.Fail("expected a list of patch names");
            break;
        }
        const size_t count = list.List(0, kMaxEntries);
        for (size_t i = 0; i < count && reader.Ok(); ++i) {
            if (!list[i].IsString()) {
                list[i].Fail("expected a patch name");
                break;
            }
            std::optional<PatchDef> patch = load(list[i]);
            if (!patch) {
                // If the catalogue's reader is still Ok, the patch itself failed and LoadPatch has
                // already written `error`, which must not be overwritten.
                if (!reader.Ok()) error = reader.Error();
                return std::nullopt;
            }
            (std::string(key) == "opening" ? result.opening : result.pool).push_back(std::move(*patch));
        }
    }
    // The Ok test keeps a list cut short by an earlier failure from being reported as a wrong
    // count as well.
    if (reader.Ok() && result.opening.size() != 4) {
        root["opening"].Fail("needs exactly four patches (it has " + std::to_string(result.opening.size()) + ")");
    }
    // The tutorial may be left out, and result.tutorial then stays empty; a name that is given
    // must load.
    if (const ContentEntry tutorial = root["tutorial"]; reader.Ok() && tutorial.Exists()) {
        if (!tutorial.IsString()) {
            tutorial.Fail("expected a patch name");
        } else {
            result.tutorial = load(tutorial);
            if (!result.tutorial) {
                if (!reader.Ok()) error = reader.Error();
                return std::nullopt;
            }
        }
    }
    if (!reader.Ok()) {
        error = reader.Error();
        return std::nullopt;
    }
    return result;
}

}  // namespace lr
