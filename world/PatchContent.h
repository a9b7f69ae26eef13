#pragma once
// Track patch templates as content (assets/patches/*.json; the format is in docs/content.md), and the geometry of
// every obstacle kind. The game builds its patch templates from these definitions; the content checker reads the
// same definitions, so both agree on where every collider is.
//
// Patch space: the patch starts at z = 0 and runs to z = length along +z; the track's surface is y = 0; lanes are
// at x = -3, 0, 3.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace lr {

enum class ObstacleKind { Train, MovingTrain, Bus, Bush, LowBarrier, HighBarrier, Ramp };

// The obstacle groups of a patch, in the order of their names in content.
enum class PatchGroup { Starting, Easy, Medium, Hard, Always };
inline constexpr std::array<const char*, 5> kPatchGroupNames = {"starting", "easy", "medium", "hard", "always"};

struct ObstacleDef {
    ObstacleKind kind = ObstacleKind::LowBarrier;
    float lane = 0.0f;    // x of the lane: -3, 0 or 3
    float z = 0.0f;       // where the obstacle begins, patch space
    float length = 0.0f;  // along z; 0 takes the kind's own
    // Moving vehicles only.
    float speed = 10.0f;     // units per second toward -z once started
    float triggerZ = 0.0f;   // patch z of the start trigger the runner crosses
    float timeLimit = 0.0f;  // seconds of driving; 0 drives until stopped
    bool stopOnHit = false;  // true: keeps driving after hitting the runner
    std::string entry;       // where it was read, for messages: "groups.easy[2]"
};

struct CoinRowDef {
    PatchGroup group = PatchGroup::Always;
    float lane = 0.0f;
    float z = 0.0f;        // first coin
    float spacing = 1.5f;  // between coins, along z
    float y = 0.8f;        // height of the row above the surface it lies on
    int count = 10;
    bool arc = false;  // laid over a jump: the middle coins rise
    std::string entry;
};

struct SceneryDef {
    enum class Kind { Building, Bridge, Pole } kind = Kind::Building;
    float side = -1.0f;  // -1 left, 1 right (bridges span the track)
    float z = 0.0f;
    float length = 10.0f;
    float height = 10.0f;
    bool hideInJet = false;  // in the way of a jet-pack flight
    bool lowEnd = false;     // dropped on low-end phones
    std::string entry;
};

struct GateDef {
    float lane = 0.0f;
    float z = 0.0f;
    bool open = true;  // false: the gate swings for a second, then freezes
    std::string entry;
};

// A trackside prop that plays an animation once as the runner passes (a signal, a sign swinging).
struct PropDef {
    float side = -1.0f;  // -1 left, 1 right
    float z = 0.0f;
    bool staysOn = false;  // its animator stays on after playing
    std::string entry;
};

// A lesson volume of the tutorial track: a trigger across the track that teaches one move, opens or closes every
// move, or ends the tutorial (world/TutorialManagerCollider).
struct LessonDef {
    enum class Kind { Left, Right, Up, Down, CloseAll, OpenAll, Finish } kind = Kind::Right;
    float z = 0.0f;             // where the volume begins, patch space
    float length = 1.0f;        // along z
    bool canGiveInput = false;  // also sets the runner's canGiveInput on entry
    std::string entry;
};
const char* LessonKindName(LessonDef::Kind kind);

struct PatchDef {
    std::string name;    // file stem
    std::string source;  // file, for messages
    float length = 60.0f;
    float recycleTriggerZ = 30.0f;
    std::array<std::vector<ObstacleDef>, 5> groups;  // by PatchGroup
    std::vector<CoinRowDef> coins;
    std::optional<glm::vec3> powerup;  // the power-up point, patch space
    std::vector<SceneryDef> scenery;
    std::vector<GateDef> gates;
    std::vector<PropDef> props;
    std::vector<LessonDef> lessons;
};

// An axis-aligned collider of an obstacle, in patch space.
struct ObstacleBox {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float pitchDegrees = 0.0f;  // ramps are tilted about x
    const char* tag = "Obstacles";
};

// The kind's own geometry: size across, height, default length.
struct KindShape {
    float width;
    float height;
    float length;
    float bottom;  // height of the collider's underside (high barriers hang above the track)
};
KindShape ShapeOf(ObstacleKind kind);
const char* TagOf(ObstacleKind kind);
const char* KindName(ObstacleKind kind);
bool IsVehicle(ObstacleKind kind);
// The solid box of an obstacle at its starting place.
ObstacleBox BoxOf(const ObstacleDef& obstacle);

// The catalogue of patches: four opening patches, the pool, and the tutorial patch.
struct PatchCatalogue {
    std::vector<PatchDef> opening;
    std::vector<PatchDef> pool;
    std::optional<PatchDef> tutorial;
};

// Parses one patch from its text (the file's stem in `source` is the patch's name). On a problem returns nothing
// and sets `error` to "<source>: <entry>: <problem>".
std::optional<PatchDef> ParsePatch(std::string_view text, const std::string& source, std::string& error);
// Reads and parses the patch file `path`, named `source` in messages.
std::optional<PatchDef> LoadPatch(const std::string& path, const std::string& source, std::string& error);
// Reads assets/patches/catalogue.json and every patch it names from `folder` (the patches folder).
std::optional<PatchCatalogue> LoadPatchCatalogue(const std::string& folder, std::string& error);

}  // namespace lr
