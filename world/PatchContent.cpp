#include "world/PatchContent.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

namespace lr {
namespace {

using nlohmann::json;

struct KindEntry {
    const char* name;
    ObstacleKind kind;
};
constexpr KindEntry kKinds[] = {
    {"train", ObstacleKind::Train},
    {"movingTrain", ObstacleKind::MovingTrain},
    {"bus", ObstacleKind::Bus},
    {"bush", ObstacleKind::Bush},
    {"lowBarrier", ObstacleKind::LowBarrier},
    {"highBarrier", ObstacleKind::HighBarrier},
    {"ramp", ObstacleKind::Ramp},
};

// Reads one JSON object, refusing keys it does not know and values of the wrong kind; the first problem wins.
class Reader {
public:
    Reader(const json& object, std::string entryPath, std::string& firstError)
        : node(object), path(std::move(entryPath)), error(firstError) {}

    bool Object(std::initializer_list<const char*> known) {
        if (!node.is_object()) return Fail("", "expected an object");
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool ok = false;
            for (const char* key : known) ok = ok || it.key() == key;
            if (!ok) return Fail(it.key(), "unknown key");
        }
        return true;
    }
    bool Number(const char* key, float& out, bool required = false) {
        auto it = node.find(key);
        if (it == node.end()) return !required || Fail(key, "missing");
        if (!it->is_number()) return Fail(key, "expected a number");
        out = it->get<float>();
        if (!std::isfinite(out)) return Fail(key, "expected a finite number");
        return true;
    }
    bool Int(const char* key, int& out) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_number_integer()) return Fail(key, "expected a whole number");
        out = it->get<int>();
        return true;
    }
    bool Bool(const char* key, bool& out) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_boolean()) return Fail(key, "expected true or false");
        out = it->get<bool>();
        return true;
    }
    bool String(const char* key, std::string& out, bool required = false) {
        auto it = node.find(key);
        if (it == node.end()) return !required || Fail(key, "missing");
        if (!it->is_string()) return Fail(key, "expected a string");
        out = it->get<std::string>();
        return true;
    }
    bool Lane(const char* key, float& out) {
        auto it = node.find(key);
        if (it == node.end()) return Fail(key, "missing");
        if (!it->is_number_integer() || (it->get<int>() != -3 && it->get<int>() != 0 && it->get<int>() != 3)) {
            return Fail(key, "a lane is -3, 0 or 3");
        }
        out = static_cast<float>(it->get<int>());
        return true;
    }
    bool Fail(const std::string& key, const std::string& problem) {
        if (error.empty()) error = (key.empty() ? path : path.empty() ? key : path + "." + key) + ": " + problem;
        return false;
    }
    std::string Entry(const std::string& key) const { return path.empty() ? key : path + "." + key; }

private:
    const json& node;
    std::string path;
    std::string& error;
};

bool ParseObstacle(const json& node, const std::string& entry, float patchLength, ObstacleDef& out,
                   std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"kind", "lane", "z", "length", "speed", "trigger", "timeLimit", "stopOnHit"})) return false;
    std::string kind;
    if (!r.String("kind", kind, true)) return false;
    bool known = false;
    for (const KindEntry& k : kKinds) {
        if (kind == k.name) {
            out.kind = k.kind;
            known = true;
        }
    }
    if (!known) return r.Fail("kind", "unknown obstacle kind \"" + kind + "\"");
    if (!r.Lane("lane", out.lane) || !r.Number("z", out.z, true) || !r.Number("length", out.length)) return false;
    if (out.length < 0.0f) return r.Fail("length", "must not be negative");
    if (out.length == 0.0f) out.length = ShapeOf(out.kind).length;
    if (out.z < 0.0f || out.z > patchLength) return r.Fail("z", "outside the patch (0 to its length)");
    const bool vehicle = IsVehicle(out.kind);
    for (const char* key : {"speed", "trigger", "timeLimit", "stopOnHit"}) {
        if (!vehicle && node.contains(key)) return r.Fail(key, "only moving vehicles have it");
    }
    if (vehicle) {
        out.triggerZ = out.z;
        if (!r.Number("speed", out.speed) || !r.Number("trigger", out.triggerZ) ||
            !r.Number("timeLimit", out.timeLimit) || !r.Bool("stopOnHit", out.stopOnHit)) {
            return false;
        }
        if (out.speed < 0.0f) return r.Fail("speed", "must not be negative");
        if (out.timeLimit < 0.0f) return r.Fail("timeLimit", "must not be negative");
        if (out.triggerZ < 0.0f || out.triggerZ > patchLength) return r.Fail("trigger", "outside the patch");
    }
    out.entry = entry;
    return true;
}

bool ParseCoins(const json& node, const std::string& entry, CoinRowDef& out, std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"group", "lane", "z", "spacing", "y", "count", "arc"})) return false;
    std::string group = "always";
    if (!r.String("group", group)) return false;
    bool known = false;
    for (size_t i = 0; i < kPatchGroupNames.size(); ++i) {
        if (group == kPatchGroupNames[i]) {
            out.group = static_cast<PatchGroup>(i);
            known = true;
        }
    }
    if (!known) return r.Fail("group", "unknown group \"" + group + "\"");
    if (!r.Lane("lane", out.lane) || !r.Number("z", out.z, true) || !r.Number("spacing", out.spacing) ||
        !r.Number("y", out.y) || !r.Int("count", out.count) || !r.Bool("arc", out.arc)) {
        return false;
    }
    if (out.spacing <= 0.0f) return r.Fail("spacing", "must be positive");
    out.entry = entry;
    return true;
}

bool ParseScenery(const json& node, const std::string& entry, SceneryDef& out, std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"kind", "side", "z", "length", "height", "hideInJet", "lowEnd"})) return false;
    std::string kind;
    if (!r.String("kind", kind, true)) return false;
    if (kind == "building") {
        out.kind = SceneryDef::Kind::Building;
    } else if (kind == "bridge") {
        out.kind = SceneryDef::Kind::Bridge;
    } else if (kind == "pole") {
        out.kind = SceneryDef::Kind::Pole;
    } else {
        return r.Fail("kind", "unknown scenery kind \"" + kind + "\"");
    }
    std::string side = "left";
    if (!r.String("side", side)) return false;
    if (side != "left" && side != "right") return r.Fail("side", "left or right");
    out.side = side == "left" ? -1.0f : 1.0f;
    if (!r.Number("z", out.z, true) || !r.Number("length", out.length) || !r.Number("height", out.height) ||
        !r.Bool("hideInJet", out.hideInJet) || !r.Bool("lowEnd", out.lowEnd)) {
        return false;
    }
    if (out.length <= 0.0f || out.height <= 0.0f) return r.Fail("", "length and height must be positive");
    out.entry = entry;
    return true;
}

bool ParseGate(const json& node, const std::string& entry, GateDef& out, std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"lane", "z", "open"})) return false;
    if (!r.Lane("lane", out.lane) || !r.Number("z", out.z, true) || !r.Bool("open", out.open)) return false;
    out.entry = entry;
    return true;
}

bool ParseProp(const json& node, const std::string& entry, PropDef& out, std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"side", "z", "staysOn"})) return false;
    std::string side = "left";
    if (!r.String("side", side)) return false;
    if (side != "left" && side != "right") return r.Fail("side", "left or right");
    out.side = side == "left" ? -1.0f : 1.0f;
    if (!r.Number("z", out.z, true) || !r.Bool("staysOn", out.staysOn)) return false;
    out.entry = entry;
    return true;
}

constexpr std::pair<const char*, LessonDef::Kind> kLessonKinds[] = {
    {"left", LessonDef::Kind::Left},     {"right", LessonDef::Kind::Right},       {"up", LessonDef::Kind::Up},
    {"down", LessonDef::Kind::Down},     {"closeAll", LessonDef::Kind::CloseAll}, {"openAll", LessonDef::Kind::OpenAll},
    {"finish", LessonDef::Kind::Finish},
};

bool ParseLesson(const json& node, const std::string& entry, LessonDef& out, std::string& error) {
    Reader r(node, entry, error);
    if (!r.Object({"kind", "z", "length", "canGiveInput"})) return false;
    std::string kind;
    if (!r.String("kind", kind, true)) return false;
    bool known = false;
    for (const auto& [name, value] : kLessonKinds) {
        if (kind == name) {
            out.kind = value;
            known = true;
        }
    }
    if (!known) return r.Fail("kind", "unknown lesson \"" + kind + "\"");
    if (!r.Number("z", out.z, true) || !r.Number("length", out.length) || !r.Bool("canGiveInput", out.canGiveInput)) {
        return false;
    }
    if (out.length <= 0.0f) return r.Fail("length", "must be positive");
    out.entry = entry;
    return true;
}

template <class T, class Parse>
bool ParseList(const json& root, const char* key, std::vector<T>& out, std::string& error, Parse parse) {
    auto it = root.find(key);
    if (it == root.end()) return true;
    if (!it->is_array()) {
        error = std::string(key) + ": expected a list";
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        T item;
        if (!parse((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", item, error)) return false;
        out.push_back(std::move(item));
    }
    return true;
}

std::optional<json> ReadJson(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return std::nullopt;
    }
    json content = json::parse(in, nullptr, false);
    if (content.is_discarded()) {
        error = path + ": not valid JSON";
        return std::nullopt;
    }
    return content;
}

std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

KindShape ShapeOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return {2.6f, 3.2f, 20.0f, 0.0f};
        case ObstacleKind::MovingTrain: return {2.6f, 3.2f, 20.0f, 0.0f};
        case ObstacleKind::Bus: return {2.4f, 2.8f, 9.0f, 0.0f};
        case ObstacleKind::Bush: return {2.4f, 0.7f, 1.2f, 0.0f};
        case ObstacleKind::LowBarrier: return {2.6f, 1.0f, 0.4f, 0.0f};
        case ObstacleKind::HighBarrier: return {2.6f, 1.2f, 0.4f, 1.2f};
        // A ramp rises a little above a train roof, so that the runner's front clears the roof's edge when it
        // reaches the train: a ramp that ended level with the roof would put the feet into the train's front face.
        case ObstacleKind::Ramp: return {2.6f, 3.6f, 8.0f, 0.0f};
    }
    return {2.6f, 1.0f, 1.0f, 0.0f};
}

const char* TagOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return "Train";
        case ObstacleKind::MovingTrain: return "MovingTrain";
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
    const float length = obstacle.length > 0.0f ? obstacle.length : shape.length;
    ObstacleBox box;
    box.tag = TagOf(obstacle.kind);
    if (obstacle.kind == ObstacleKind::Ramp) {
        // A slab whose top face rises from the track at z to the roof height at z + length.
        constexpr float kThickness = 0.4f;
        const float angle = std::atan2(shape.height, length);
        const float slope = std::sqrt(length * length + shape.height * shape.height);
        const glm::vec3 topMiddle(obstacle.lane, shape.height * 0.5f, obstacle.z + length * 0.5f);
        const glm::vec3 normal(0.0f, std::cos(angle), -std::sin(angle));
        box.center = topMiddle - normal * (kThickness * 0.5f);
        box.size = {shape.width, kThickness, slope};
        box.pitchDegrees = -glm::degrees(angle);
        return box;
    }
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

std::optional<PatchDef> ParsePatch(const json& content, const std::string& source, std::string& error) {
    PatchDef patch;
    patch.source = source;
    patch.name = Stem(source);
    std::string problem;
    auto fail = [&]() -> std::optional<PatchDef> {
        error = source + ": " + problem;
        return std::nullopt;
    };
    Reader root(content, "", problem);
    if (!root.Object(
            {"length", "recycleTriggerZ", "groups", "coins", "powerup", "scenery", "gates", "props", "lessons"})) {
        return fail();
    }
    if (!root.Number("length", patch.length, true) || !root.Number("recycleTriggerZ", patch.recycleTriggerZ, true)) {
        return fail();
    }
    if (patch.length <= 0.0f) {
        root.Fail("length", "must be positive");
        return fail();
    }
    if (patch.recycleTriggerZ < 0.0f || patch.recycleTriggerZ > patch.length) {
        root.Fail("recycleTriggerZ", "outside the patch");
        return fail();
    }
    if (auto groups = content.find("groups"); groups != content.end()) {
        Reader g(*groups, "groups", problem);
        if (!g.Object({"starting", "easy", "medium", "hard", "always"})) return fail();
        for (size_t i = 0; i < kPatchGroupNames.size(); ++i) {
            const std::string key = std::string("groups.") + kPatchGroupNames[i];
            auto list = groups->find(kPatchGroupNames[i]);
            if (list == groups->end()) continue;
            if (!list->is_array()) {
                problem = key + ": expected a list";
                return fail();
            }
            for (size_t j = 0; j < list->size(); ++j) {
                ObstacleDef obstacle;
                if (!ParseObstacle((*list)[j], key + "[" + std::to_string(j) + "]", patch.length, obstacle, problem)) {
                    return fail();
                }
                patch.groups[i].push_back(obstacle);
            }
        }
    }
    if (!ParseList(content, "coins", patch.coins, problem, ParseCoins) ||
        !ParseList(content, "scenery", patch.scenery, problem, ParseScenery) ||
        !ParseList(content, "gates", patch.gates, problem, ParseGate) ||
        !ParseList(content, "props", patch.props, problem, ParseProp) ||
        !ParseList(content, "lessons", patch.lessons, problem, ParseLesson)) {
        return fail();
    }
    for (const LessonDef& lesson : patch.lessons) {
        if (lesson.z < 0.0f || lesson.z + lesson.length > patch.length) {
            problem = lesson.entry + ": outside the patch";
            return fail();
        }
    }
    if (auto point = content.find("powerup"); point != content.end()) {
        Reader p(*point, "powerup", problem);
        float lane = 0.0f, z = 0.0f, y = 1.0f;
        if (!p.Object({"lane", "z", "y"}) || !p.Lane("lane", lane) || !p.Number("z", z, true) || !p.Number("y", y)) {
            return fail();
        }
        patch.powerup = glm::vec3(lane, y, z);
    }
    return patch;
}

std::optional<PatchCatalogue> LoadPatchCatalogue(const std::string& folder, std::string& error) {
    const std::string cataloguePath = folder + "/catalogue.json";
    std::optional<json> catalogue = ReadJson(cataloguePath, error);
    if (!catalogue) return std::nullopt;
    std::string problem;
    Reader root(*catalogue, "", problem);
    if (!root.Object({"opening", "pool", "tutorial"})) {
        error = cataloguePath + ": " + problem;
        return std::nullopt;
    }
    PatchCatalogue result;
    auto load = [&](const std::string& name, const std::string& entry) -> std::optional<PatchDef> {
        const std::string path = folder + "/" + name + ".json";
        std::string readError;
        std::optional<json> content = ReadJson(path, readError);
        if (!content) {
            error = cataloguePath + ": " + entry + ": no patch \"" + name + "\" (" + readError + ")";
            return std::nullopt;
        }
        return ParsePatch(*content, "patches/" + name + ".json", error);
    };
    for (const char* key : {"opening", "pool"}) {
        auto list = catalogue->find(key);
        if (list == catalogue->end() || !list->is_array()) {
            error = cataloguePath + ": " + key + ": expected a list of patch names";
            return std::nullopt;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string entry = std::string(key) + "[" + std::to_string(i) + "]";
            if (!(*list)[i].is_string()) {
                error = cataloguePath + ": " + entry + ": expected a patch name";
                return std::nullopt;
            }
            std::optional<PatchDef> patch = load((*list)[i].get<std::string>(), entry);
            if (!patch) return std::nullopt;
            (std::string(key) == "opening" ? result.opening : result.pool).push_back(std::move(*patch));
        }
    }
    if (result.opening.size() != 4) {
        error = cataloguePath + ": opening: needs exactly four patches (it has " +
                std::to_string(result.opening.size()) + ")";
        return std::nullopt;
    }
    if (auto tutorial = catalogue->find("tutorial"); tutorial != catalogue->end()) {
        if (!tutorial->is_string()) {
            error = cataloguePath + ": tutorial: expected a patch name";
            return std::nullopt;
        }
        result.tutorial = load(tutorial->get<std::string>(), "tutorial");
        if (!result.tutorial) return std::nullopt;
    }
    return result;
}

}  // namespace lr
