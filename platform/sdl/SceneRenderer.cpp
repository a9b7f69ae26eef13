#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/gui/Widgets.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderable.h"
#include "platform/render/WorldBending.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/GlProgram.h"

namespace lr {
namespace {

constexpr glm::vec3 kSkyTop{0.30f, 0.53f, 0.86f};
constexpr glm::vec3 kSkyHorizon{0.80f, 0.87f, 0.95f};
// Toward the sun: high, behind the camera's left shoulder, so fronts facing the runner and the tops are lit.
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.4f));

// Attribute locations shared by the program and the vertex array.
enum Attribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kSurface = 3,
    kRow0 = 4,
    kRow1 = 5,
    kRow2 = 6,
    kTint = 7,
};

// PATTERN is defined ahead of the source, the same in a program's two stages: 0 for faces without a pattern, 1 for
// building windows, 2 for the band of windows on vehicles and the warning stripes on barriers (a mesh has one or
// the other, so they share a program).
const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSurface;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iTint;

uniform mat4 uViewProj;
uniform vec3 uBendPivot;
uniform vec2 uBend;            // (left-right, up-down) bend sizes times the controller's scale
uniform float _CurveStrength;  // the world's simpler bend: down by this times the squared distance
uniform float _CurveStrength2; // and sideways by this one
uniform vec3 uCamPos;
uniform vec2 uFog;             // start, end (world units from the camera)
uniform vec3 uSunDir;
uniform vec3 uFogColor;

// Light and fog are worked out per vertex: the faces are flat, so per pixel they would come out the same, and a
// software rasteriser spends most of a frame in the fragment shader.
// Faces without a pattern take one colour a triangle, their last vertex's: near the camera (no fog, and no
// highlight but on rail tops and coins) every vertex of a face has that colour anyway, and far off the fog changes
// little across a triangle, so the picture is the same but for a pixel here and there. A software rasteriser then
// interpolates nothing for most of the screen (a sixteenth of a frame's processor time). Walls with windows keep
// the smooth colour: their triangles are long, and far off the fog shows where they meet.
#if PATTERN == 0
flat
#endif
out vec4 vShaded;  // the finished colour and opacity, for the faces (or the parts of them) without a pattern
#if PATTERN > 0
// The pattern's coordinates on the face, linear in the position so they interpolate exactly: windows (column,
// floor, height up the wall), vehicle windows (window, height, length along the body), stripes (stripe).
out vec3 vPattern;
flat out float vPatternOn;  // > 0 on faces with a pattern: for windows, the height where the top floor ends; on
                            // vehicles and barriers 1 for the band of windows, 2 for stripes
flat out float vSeed;       // a number of the instance, so buildings light different windows
#endif
// The pattern's own colours, finished here too (light, highlight and fog), so a pixel only picks one: a software
// rasteriser interpolates every output for every pixel, and these are fewer than what finishing them per pixel
// would take.
#if PATTERN == 1
// A window's glass colour g comes out as g * vGlassScale + vGlassAdd, far-off windows fading into the wall.
out vec3 vGlassScale;
out vec3 vGlassAdd;
#elif PATTERN == 2
out vec3 vWindow;  // the band of windows
out vec3 vStripe;  // the stripe under the band, or a barrier's stripes
#endif

vec3 Finish(vec3 base, vec3 light, vec3 spec, float shine, float fog) {
    return mix(base * light + spec * shine, uFogColor, fog);
}

void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 scale = vec3(length(vec3(iRow0.x, iRow1.x, iRow2.x)), length(vec3(iRow0.y, iRow1.y, iRow2.y)),
                      length(vec3(iRow0.z, iRow1.z, iRow2.z)));
    // The inverse transpose of rotation times scale is rotation times the inverse scale.
    vec3 n = aNormal / max(scale * scale, vec3(1e-8));
    vec3 normal = normalize(vec3(dot(iRow0.xyz, n), dot(iRow1.xyz, n), dot(iRow2.xyz, n)));
    int surface = int(aSurface + 0.5);
    float dist = length(world - uCamPos);
    vec3 light;
    vec3 spec;
    if (surface == 4) {
        light = vec3(1.0);
        spec = vec3(0.0);
    } else {
        float diffuse = max(dot(normal, uSunDir), 0.0);
        vec3 ambient = mix(vec3(0.32, 0.3, 0.28), vec3(0.5, 0.56, 0.66), normal.y * 0.5 + 0.5);
        light = ambient + vec3(1.0, 0.96, 0.88) * diffuse * 0.72;
        vec3 v = normalize(uCamPos - world);
        spec = vec3(1.0, 0.95, 0.8) * pow(max(dot(reflect(-uSunDir, normal), v), 0.0), 12.0);
    }
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    if (surface == 6) fog = 0.62;
    if (surface == 4) fog *= 0.5;
    if (aSurface < 5.5) {
        float d = max(world.z - uBendPivot.z, 0.0);
        float d2 = d * d;
        world.xy += uBend * d2;
        world.y -= _CurveStrength * d2;
        world.x += _CurveStrength2 * d2;
    }
    gl_Position = uViewProj * vec4(world, 1.0);
    vec3 color = aColor.a > 0.5 ? aColor.rgb * iTint.rgb : aColor.rgb;
    float shine = surface == 5 ? 0.7 : 0.0;
    vShaded = vec4(Finish(color, light, spec, shine, fog), iTint.a);
#if PATTERN > 0
    vSeed = iRow0.w * 0.37 + iRow2.w * 0.11;
#endif
#if PATTERN == 1
    // Windows: columns along the face, floors up from the street, on the walls only.
    bool side = abs(aNormal.x) > 0.5 || abs(aNormal.z) > 0.5;
    float along = abs(aNormal.x) > 0.5 ? aPosition.z * scale.z : aPosition.x * scale.x;
    float up = (aPosition.y + 0.5) * scale.y;
    vPattern = vec3(along / 2.6, up / 3.2, up);
    vPatternOn = surface == 1 && side ? scale.y - 0.8 : -1.0;
    // Far away the windows melt into the wall: the glass is mixed toward the wall by `melt`, then finished with a
    // little highlight. Both steps are linear in the glass colour.
    float melt = clamp(fog * 1.4, 0.0, 0.7);
    vGlassScale = (1.0 - melt) * light * (1.0 - fog);
    vGlassAdd = Finish(color * 0.8 * melt, light, spec, 0.4, fog);
#elif PATTERN == 2
    vWindow = Finish(vec3(0.14, 0.2, 0.3), light, spec, 0.6, fog);
    if (surface == 3) {
        vPattern = vec3(dot(aPosition, scale) * 1.4, 0.0, 0.0);
        vPatternOn = 2.0;
        vStripe = Finish(dot(color, vec3(0.333)) > 0.6 ? vec3(0.12) : vec3(0.96), light, spec, 0.0, fog);
    } else {
        vPattern = vec3(aPosition.z * scale.z / 2.1, aPosition.y, aPosition.z);
        vPatternOn = surface == 2 && abs(aNormal.x) > 0.5 ? 1.0 : 0.0;
        vStripe = Finish(mix(color, vec3(0.95), 0.75), light, spec, 0.0, fog);
    }
#endif
}
)";

// Most of the screen is faces without a pattern: their colour is finished per vertex and is one a triangle, so a
// pixel costs no more than the depth test and the write.
const char* kPlainFragment = R"(
precision mediump float;
flat in vec4 vShaded;
out vec4 fragColor;
void main() { fragColor = vShaded; }
)";

// Windows and stripes are drawn per pixel, by programs of their own for the meshes that have them: a software
// rasteriser runs every branch of a shader for every pixel (but skips a branch no pixel of a block takes, as for
// a face's flat pattern kind), so each is kept to a few
// comparisons on coordinates the vertex stage worked out, and a pixel picks between colours it finished there.
const char* kPatternFragment = R"(
precision highp float;
in vec4 vShaded;
in vec3 vPattern;
flat in float vPatternOn;
flat in float vSeed;
#if PATTERN == 1
in vec3 vGlassScale;
in vec3 vGlassAdd;
#else
in vec3 vWindow;
in vec3 vStripe;
#endif

out vec4 fragColor;

// Which windows are lit: a product of two planes through the window's cell, a few operations (a software
// rasteriser works this out for every pixel of every wall).
float Hash(vec2 c) { return fract((c.x * 0.7548 + c.y * 0.5698) * (c.x * 0.3183 - c.y * 0.1913 + 7.13)); }

void main() {
    fragColor = vShaded;
#if PATTERN == 1
    vec2 f = fract(vPattern.xy);
    if (f.x > 0.22 && f.x < 0.78 && f.y > 0.3 && f.y < 0.82 && vPattern.z > 2.0 && vPattern.z < vPatternOn) {
        float lit = Hash(floor(vPattern.xy) + vec2(vSeed, vSeed * 1.7));
        vec3 glass = lit > 0.82 ? vec3(0.95, 0.84, 0.55) : vec3(0.22, 0.3, 0.42) + 0.1 * lit;
        fragColor.rgb = glass * vGlassScale + vGlassAdd;
    }
#else
    float f = fract(vPattern.x);
    if (vPatternOn > 1.5) {
        if (f < 0.5) fragColor.rgb = vStripe;
    } else if (vPatternOn > 0.5) {
        // A band of windows along the vehicle, with a stripe under it.
        if (vPattern.y > 0.0 && vPattern.y < 0.31 && f > 0.16 && f < 0.84 && abs(vPattern.z) < 0.47) {
            fragColor.rgb = vWindow;
        } else if (vPattern.y > -0.12 && vPattern.y < -0.06) {
            fragColor.rgb = vStripe;
        }
    }
#endif
}
)";

// The sky is a grid over the screen with its colour worked out at the grid's corners: the gradient is smooth, so
// the rasteriser only interpolates, which matters when a software renderer fills two million pixels a frame.
constexpr int kSkyColumns = 8;
constexpr int kSkyRows = 32;

const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDir;
out vec3 vColor;
const int kColumns = 8;
const int kRows = 32;
void main() {
    // Six vertices a cell, cells row by row; the grid lies on the far plane so everything drawn stays in front.
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    int cx = cell - (cell / kColumns) * kColumns + ((corner == 1 || corner == 2 || corner == 4) ? 1 : 0);
    int cy = cell / kColumns + ((corner == 2 || corner == 4 || corner == 5) ? 1 : 0);
    vec2 ndc = vec2(float(cx) / float(kColumns), float(cy) / float(kRows)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(ndc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(ndc, -1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 color = mix(uSkyHorizon, uSkyTop, pow(up, 0.6));
    float sun = max(dot(ray, uSunDir), 0.0);
    vColor = color + vec3(1.0, 0.92, 0.7) * pow(sun, 12.0) * 0.12;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The rows of the sky grid that differ from the horizon colour the screen is cleared to, as [first, end). Below the
// horizon, away from the sun, the sky's colour is the horizon's exactly, so those rows need not be drawn: on a
// software renderer every pixel of the grid costs, and below the horizon it is mostly hidden anyway. Worked out like
// the sky's vertex shader, at the grid's corners.
glm::ivec2 SkyRows(const glm::mat4& inverseViewProj) {
    const auto differs = [&inverseViewProj](int row) {
        for (int column = 0; column <= kSkyColumns; ++column) {
            const glm::vec2 ndc =
                glm::vec2(static_cast<float>(column) / kSkyColumns, static_cast<float>(row) / kSkyRows) * 2.0f - 1.0f;
            const glm::vec4 far = inverseViewProj * glm::vec4(ndc, 1.0f, 1.0f);
            const glm::vec4 near = inverseViewProj * glm::vec4(ndc, -1.0f, 1.0f);
            const glm::vec3 ray = glm::normalize(glm::vec3(far) / far.w - glm::vec3(near) / near.w);
            if (ray.y > 0.0f || glm::dot(ray, kSunDirection) > 0.0f) return true;
        }
        return false;
    };
    // A cell differs from the clear colour when a corner on its lower or upper edge does.
    std::array<bool, kSkyRows + 1> edge{};
    for (int row = 0; row <= kSkyRows; ++row) edge[static_cast<size_t>(row)] = differs(row);
    int first = kSkyRows;
    int end = 0;
    for (int row = 0; row < kSkyRows; ++row) {
        if (edge[static_cast<size_t>(row)] || edge[static_cast<size_t>(row) + 1]) {
            first = std::min(first, row);
            end = row + 1;
        }
    }
    return {first, end};
}

glm::vec3 Column(const glm::mat4& m, int i) { return glm::vec3(m[i]); }

// The land goes with the camera in steps of its stripes, so they do not swim: where its origin is.
float GroundZ(const ViewSetup& view) {
    constexpr float kSnap = 76.0f;
    return std::floor(view.position.z / kSnap) * kSnap;
}

SceneRenderer::Instance MakeInstance(const glm::mat4& m, glm::vec3 color, float opacity) {
    SceneRenderer::Instance instance;
    for (int r = 0; r < 3; ++r) instance.rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    instance.color = glm::vec4(color, opacity);
    return instance;
}

MeshId MeshOf(VisualKind kind) {
    switch (kind) {
        case VisualKind::Track: return MeshId::Track;
        case VisualKind::Building: return MeshId::Building;
        case VisualKind::Bridge: return MeshId::Bridge;
        case VisualKind::Pole: return MeshId::Pole;
        case VisualKind::Train:
        case VisualKind::MovingTrain: return MeshId::Train;
        case VisualKind::Bus: return MeshId::Bus;
        case VisualKind::Bush: return MeshId::Bush;
        case VisualKind::LowBarrier: return MeshId::LowBarrier;
        case VisualKind::HighBarrier: return MeshId::HighBarrier;
        case VisualKind::Ramp: return MeshId::Ramp;
        case VisualKind::Coin: return MeshId::Coin;
        case VisualKind::Pickup: return MeshId::Pickup;
        case VisualKind::Marker: return MeshId::Disc;
        case VisualKind::Runner:
        case VisualKind::Guard: return MeshId::Box;
    }
    return MeshId::Box;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (world.id) glDeleteProgram(world.id);
    for (const Program& program : patterned) {
        if (program.id) glDeleteProgram(program.id);
    }
    if (sky.id) glDeleteProgram(sky.id);
    const GLuint buffers[] = {vertexBuffer, indexBuffer, instanceBuffer};
    glDeleteBuffers(3, buffers);
    const GLuint arrays[] = {vao, skyVao};
    glDeleteVertexArrays(2, arrays);
}

glm::vec3 SceneRenderer::HorizonColor() { return kSkyHorizon; }

bool SceneRenderer::Init(const char* glslVersion, std::string& error) {
    const std::string plainVertex = std::string("#define PATTERN 0\n") + kWorldVertex;
    world.id = LinkProgram(glslVersion, plainVertex.c_str(), kPlainFragment, "world", error);
    if (!world.id) return false;
    for (size_t i = 0; i < patterned.size(); ++i) {
        const std::string define = "#define PATTERN " + std::to_string(i + 1) + "\n";
        const std::string vertex = define + kWorldVertex;
        const std::string fragment = define + kPatternFragment;
        patterned[i].id = LinkProgram(glslVersion, vertex.c_str(), fragment.c_str(), "patterned", error);
        if (!patterned[i].id) return false;
    }
    sky.id = LinkProgram(glslVersion, kSkyVertex, kSkyFragment, "sky", error);
    if (!sky.id) return false;
    curveParam = RenderParams::PropertyToID("_CurveStrength");
    for (Program* program : {&world, &patterned[0], &patterned[1], &sky}) {
        const GLuint id = program->id;
        program->viewProj = glGetUniformLocation(id, "uViewProj");
        program->camPos = glGetUniformLocation(id, "uCamPos");
        program->bendPivot = glGetUniformLocation(id, "uBendPivot");
        program->bend = glGetUniformLocation(id, "uBend");
        program->fog = glGetUniformLocation(id, "uFog");
        program->fogColor = glGetUniformLocation(id, "uFogColor");
        program->sunDir = glGetUniformLocation(id, "uSunDir");
        program->skyTop = glGetUniformLocation(id, "uSkyTop");
        program->skyHorizon = glGetUniformLocation(id, "uSkyHorizon");
        program->invViewProj = glGetUniformLocation(id, "uInvViewProj");
    }

    meshes = BuildMeshes();
    glGenVertexArrays(1, &vao);
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &instanceBuffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.vertices.size() * sizeof(MeshVertex)),
                 meshes.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(kSurface);
    glVertexAttribPointer(kSurface, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, surface)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.indices.size() * sizeof(uint32_t)),
                 meshes.indices.data(), GL_STATIC_DRAW);
    // The driver has its copies; only the ranges are needed from here on.
    std::vector<MeshVertex>().swap(meshes.vertices);
    std::vector<uint32_t>().swap(meshes.indices);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (unsigned a = kRow0; a <= kTint; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    for (auto& list : solid) list.reserve(512);
    transparent.reserve(512);
    upload.reserve(4096);
    return true;
}

ViewSetup SceneRenderer::ViewFor(glm::ivec2 size) {
    float fov = 60.0f;
    float nearClip = 0.3f;
    float farClip = 300.0f;
    glm::vec3 position(0.0f, 4.0f, -6.0f);
    glm::quat rotation = glm::quat(glm::radians(glm::vec3(15.0f, 0.0f, 0.0f)));
    bool hasCamera = false;
    uint32_t layers = 0xFFFFFFFFu;
    if (Engine::HasCurrent()) {
        if (const Camera* camera = Engine::Current().FindComponent<Camera>(); camera && camera->IsActiveAndEnabled()) {
            position = camera->transform().Position() + camera->shakeOffset;
            rotation = camera->transform().Rotation();
            fov = camera->fieldOfView;
            nearClip = camera->nearClip;
            farClip = camera->farClip;
            layers = camera->cullingMask;
            hasCamera = true;
        }
    }
    ViewSetup setup = ViewFrom(position, rotation, fov, nearClip, farClip, size);
    setup.hasCamera = hasCamera;
    setup.layers = layers;
    return setup;
}

ViewSetup SceneRenderer::ViewFrom(const glm::vec3& position, const glm::quat& rotation, float fieldOfView,
                                  float nearClip, float farClip, glm::ivec2 size) {
    ViewSetup setup;
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    setup.farClip = farClip;
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    // The world is left-handed (x right, y up, z ahead): eye space takes right, up and backward as its axes.
    glm::mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    view[3][0] = -glm::dot(right, position);
    view[3][1] = -glm::dot(up, position);
    view[3][2] = glm::dot(forward, position);
    setup.view = view;
    setup.projection = glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect,
                                        std::max(nearClip, 0.01f), std::max(setup.farClip, nearClip + 1.0f));
    setup.position = position;
    setup.forward = forward;
    return setup;
}

void SceneRenderer::Add(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity, const ViewSetup& view) {
    if (opacity <= 0.0f) return;
    // The land is what hides, and the distant city is not bent.
    if (land.Active() && mesh != MeshId::Ground && mesh != MeshId::Skyline) {
        const MeshRange& range = meshes.Range(mesh);
        const glm::vec3 center(model * glm::vec4((range.lo + range.hi) * 0.5f, 1.0f));
        const glm::vec3 size = (range.hi - range.lo) * 0.5f;
        const glm::vec3 half = glm::abs(Column(model, 0)) * size.x + glm::abs(Column(model, 1)) * size.y +
                               glm::abs(Column(model, 2)) * size.z;
        if (land.Hides(center - half, center + half)) return;
    }
    const Instance instance = MakeInstance(model, color, std::min(opacity, 1.0f));
    if (opacity < 1.0f) {
        const float distance = glm::length(glm::vec3(model[3]) - view.position);
        transparent.push_back({distance, static_cast<uint32_t>(mesh), instance});
    } else {
        solid[static_cast<size_t>(mesh)].push_back(instance);
    }
}

void SceneRenderer::CollectOne(const Renderable& r, const ViewSetup& view, const RenderQuality& quality) {
    const glm::mat4& m = r.transform().LocalToWorld();
    const glm::vec3 center(m[3]);
    // Rough culling by a bounding sphere: too far, or wholly behind the camera.
    const glm::vec3 extent =
        r.size * glm::vec3(glm::length(Column(m, 0)), glm::length(Column(m, 1)), glm::length(Column(m, 2)));
    const float radius = glm::length(extent) * 0.5f + 1.0f;
    const glm::vec3 toward = center - view.position;
    const float reach = std::min(quality.drawDistance, view.farClip);
    if (glm::length(toward) - radius > reach || glm::dot(toward, view.forward) < -radius) return;

    const float opacity = r.opacity;
    switch (r.kind) {
        case VisualKind::Track: {
            // The bed is laid in segments of about kTrackSegment, so sleepers keep their spacing on any length.
            const float length = std::max(r.size.z, 0.01f);
            const int count = std::max(1, static_cast<int>(std::lround(length / kTrackSegment)));
            const float piece = length / static_cast<float>(count);
            for (int i = 0; i < count; ++i) {
                const float z = -length * 0.5f + piece * (static_cast<float>(i) + 0.5f);
                const glm::mat4 part = glm::scale(glm::translate(m, {0.0f, 0.0f, z}), {r.size.x, r.size.y, piece});
                const glm::vec3 partCenter(part[3]);
                const glm::vec3 to = partCenter - view.position;
                if (glm::length(to) - piece > reach || glm::dot(to, view.forward) < -piece - r.size.x) continue;
                const MeshId mesh = glm::length(to) > kTrackDetailDistance ? MeshId::TrackFar : MeshId::Track;
                Add(mesh, part, r.color, opacity, view);
            }
            return;
        }
        case VisualKind::Ramp: {
            // The content's ramp is the tilted slab the runner climbs; it is drawn as the wedge under it.
            const glm::vec3 low(m * glm::vec4(0.0f, r.size.y * 0.5f, -r.size.z * 0.5f, 1.0f));
            const glm::vec3 high(m * glm::vec4(0.0f, r.size.y * 0.5f, r.size.z * 0.5f, 1.0f));
            const float rise = high.y - low.y;
            if (rise > 0.05f) {
                glm::mat4 wedge = glm::translate(glm::mat4(1.0f), {center.x, low.y, (low.z + high.z) * 0.5f});
                wedge = glm::scale(wedge, {extent.x, rise, std::abs(high.z - low.z)});
                Add(MeshId::Ramp, wedge, r.color, opacity, view);
            } else {
                Add(MeshId::Box, glm::scale(m, r.size), r.color, opacity, view);
            }
            return;
        }
        case VisualKind::Runner:
        case VisualKind::Guard: {
            FigureAction action = FigureAction::Idle;
            float phase = 0.0f;
            float seconds = 0.0f;
            const Animator* animator = nullptr;
            for (const GameObject* o = &r.gameObject(); o && !animator; o = o->Parent()) {
                animator = o->GetComponent<Animator>();
            }
            if (animator && animator->Controller()) {
                action = ActionOfPose(animator->CurrentPose(0));
                phase = animator->NormalizedTime(0);
                seconds = animator->StateTime(0);
            } else {
                phase = 0.0f;
            }
            constexpr FigureStyle kCharacters[] = {FigureStyle::Runner, FigureStyle::Runner2, FigureStyle::Runner3};
            const FigureStyle style = r.kind == VisualKind::Guard ? FigureStyle::Guard : kCharacters[r.variant % 3];
            PoseFigure(style, action, phase, seconds, r.color, figure);
            const glm::mat4 base = glm::scale(m, glm::vec3(r.size.y));
            for (const FigureSegment& segment : figure)
                Add(MeshId::Box, base * segment.local, segment.color, opacity, view);
            return;
        }
        case VisualKind::Pickup: {
            // Turning and bobbing on game time, so it stands still in a pause and a seeded run looks the same.
            const float t = static_cast<float>(Time::Now());
            glm::mat4 pickup = glm::translate(m, {0.0f, 0.12f * std::sin(t * 3.0f), 0.0f});
            pickup = glm::rotate(pickup, t * 2.2f, glm::vec3(0.0f, 1.0f, 0.0f));
            Add(MeshId::Pickup, glm::scale(pickup, glm::vec3(r.size.x)), r.color, opacity, view);
            return;
        }
        case VisualKind::Coin: {
            const MeshId mesh = glm::length(toward) > kCoinDetailDistance ? MeshId::CoinFar : MeshId::Coin;
            Add(mesh, glm::scale(m, r.size), r.color, opacity, view);
            return;
        }
        case VisualKind::Marker:
            if (!quality.blobShadows) return;
            Add(MeshId::Disc, glm::scale(m, {r.size.x, 1.0f, r.size.x}), r.color, opacity, view);
            return;
        case VisualKind::Bridge:
            Add(MeshId::Bridge, glm::scale(m, r.size), r.color, opacity, view);
            if (quality.detail && center.y > 1.0f) {
                // Piers from the deck down to the street on both sides of the track.
                const float deckBottom = center.y - extent.y * 0.5f;
                for (float side : {-1.0f, 1.0f}) {
                    const glm::vec3 at(center.x + side * (extent.x * 0.5f - 0.8f), deckBottom * 0.5f, center.z);
                    glm::mat4 pier = glm::translate(glm::mat4(1.0f), at);
                    pier = glm::scale(pier, {1.2f, deckBottom, std::min(extent.z * 0.6f, 2.0f)});
                    Add(MeshId::Box, pier, r.color * 0.8f, opacity, view);
                }
            }
            return;
        case VisualKind::Pole:
            Add(MeshId::Pole, glm::scale(m, r.size), r.color, opacity, view);
            if (quality.detail) {
                // An arm over the nearest lane carries the overhead wire.
                const glm::vec3 top(m * glm::vec4(0.0f, r.size.y * 0.5f, 0.0f, 1.0f));
                const float inward = top.x > 0.0f ? -1.0f : 1.0f;
                glm::mat4 arm = glm::translate(glm::mat4(1.0f), top + glm::vec3(inward * 1.4f, -0.25f, 0.0f));
                arm = glm::scale(arm, {2.8f, 0.14f, 0.14f});
                Add(MeshId::Box, arm, r.color * 0.85f, opacity, view);
            }
            return;
        default: Add(MeshOf(r.kind), glm::scale(m, r.size), r.color, opacity, view); return;
    }
}

void SceneRenderer::CollectParticles(const ViewSetup& view) {
    for (const ParticleEffect* effect : ParticleEffect::Drawn()) {
        const int alive = effect->AliveCount();
        for (int i = 0; i < alive; ++i) {
            const ParticleEffect::Particle& p = effect->ParticleAt(i);
            const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
            const float size = effect->size * (1.0f - t * 0.67f);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), effect->WorldPosition(i));
            // Each spark turns as it flies, so the octahedra glint.
            model = glm::rotate(model, p.age * 6.0f + static_cast<float>(i), glm::vec3(0.3f, 1.0f, 0.2f));
            model = glm::scale(model, glm::vec3(size));
            // Always blended: sparks fade out.
            const float opacity = std::min(effect->color.a * (1.0f - t), 0.999f);
            Add(MeshId::Spark, model, glm::vec3(effect->color), opacity, view);
        }
    }
}

// Track beds meet end to end, give or take rounding.
constexpr float kCoverSlack = 0.01f;

bool SceneRenderer::TrackCover::Covers(float z0, float z1) const {
    for (int i = 0; i < count; ++i) {
        const glm::vec2& span = spans[static_cast<size_t>(i)];
        if (span.x <= z0 + kCoverSlack && span.y >= z1 - kCoverSlack) return true;
    }
    return false;
}

SceneRenderer::TrackCover SceneRenderer::CoveredByTrack() {
    // The stretches of z the track bed covers across the land's opening: an upright, solid bed on x = 0 at least
    // the opening's width, its top at or above the land and its bottom below it, so its sides close the opening.
    TrackCover cover;
    for (const Renderable* r : Renderable::Drawn()) {
        if (r->kind != VisualKind::Track || r->opacity < 1.0f) continue;
        const glm::mat4& m = r->transform().LocalToWorld();
        const glm::vec3 axisX = Column(m, 0);
        const glm::vec3 axisY = Column(m, 1);
        const glm::vec3 axisZ = Column(m, 2);
        const bool upright = std::abs(axisX.y) + std::abs(axisX.z) < 1e-3f * glm::length(axisX) &&
                             std::abs(axisZ.x) + std::abs(axisZ.y) < 1e-3f * glm::length(axisZ);
        const glm::vec3 center(m[3]);
        const glm::vec3 half = 0.5f * r->size * glm::vec3(std::abs(axisX.x), glm::length(axisY), std::abs(axisZ.z));
        if (!upright || std::abs(center.x) > 0.05f || half.x * 2.0f < kGroundOpening + 0.1f ||
            center.y + half.y < kGroundY || center.y - half.y > kGroundY) {
            continue;
        }
        if (cover.count == static_cast<int>(cover.spans.size())) break;  // more beds than the land needs to know of
        cover.spans[static_cast<size_t>(cover.count++)] = {center.z - half.z, center.z + half.z};
    }
    // Joined where they meet or overlap, so a row across two patches counts as covered.
    std::sort(cover.spans.begin(), cover.spans.begin() + cover.count,
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    size_t joined = 0;
    for (size_t i = 0; i < static_cast<size_t>(cover.count); ++i) {
        const glm::vec2 span = cover.spans[i];
        if (joined > 0 && span.x <= cover.spans[joined - 1].y + kCoverSlack) {
            cover.spans[joined - 1].y = std::max(cover.spans[joined - 1].y, span.y);
        } else {
            cover.spans[joined++] = span;
        }
    }
    cover.count = static_cast<int>(joined);
    return cover;
}

void SceneRenderer::SetLand(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend) {
    LandView v;
    v.eye = view.position;
    v.pivotZ = pivot.z;
    v.drop = RenderParams::GetGlobalFloat(curveParam) - bend.y;
    // The land's opening is closed by beds whose tops are at or above the land, or by GroundRow at it
    // (CoveredByTrack), so nothing of the land's surface is lower.
    v.landY = kGroundY;
    const float groundZ = GroundZ(view);
    v.halfWidth = kGroundExtent;
    v.nearZ = groundZ + kGroundNearZ;
    v.farZ = groundZ + kGroundExtent;
    // The land's rows, and a bed segment (at most one and a half kTrackSegment long, see CollectOne).
    v.pieceLength = std::max(kGroundRowLength, 1.5f * kTrackSegment);
    land.Set(v);
}

void SceneRenderer::Collect(const ViewSetup& view, const RenderQuality& quality, bool wholeWorld) {
    for (auto& list : solid) list.clear();
    transparent.clear();
    if (!wholeWorld) {
        for (const Renderable* r : Renderable::Drawn()) {
            const int layer = r->gameObject().layer;
            if (layer >= 0 && layer < 32 && (view.layers >> layer & 1u)) CollectOne(*r, view, quality);
        }
        return;
    }
    // The land and the distant city go with the camera; the land snaps to its stripes so they do not swim.
    const glm::vec3 groundAt(0.0f, kGroundY, GroundZ(view));
    constexpr glm::vec3 kLand{0.47f, 0.5f, 0.42f};
    Add(MeshId::Ground, glm::translate(glm::mat4(1.0f), groundAt), kLand, 1.0f, view);
    // The land is open under the track bed, where it would only be drawn to be hidden; the rows of the opening
    // that no bed covers (behind the start of the world, past the last patch) are filled.
    const TrackCover cover = CoveredByTrack();
    for (int row = 0; row < kGroundRows; ++row) {
        const float z0 = groundAt.z + kGroundNearZ + kGroundRowLength * static_cast<float>(row);
        if (cover.Covers(z0, z0 + kGroundRowLength)) continue;
        Add(MeshId::GroundRow, glm::translate(glm::mat4(1.0f), {0.0f, kGroundY, z0}), kLand * GroundRowShade(row), 1.0f,
            view);
    }
    if (quality.skyline) {
        Add(MeshId::Skyline, glm::translate(glm::mat4(1.0f), {view.position.x, 0.0f, view.position.z}), glm::vec3(1.0f),
            1.0f, view);
    }
    for (const Renderable* r : Renderable::Drawn()) {
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer >= 32 || (view.layers >> layer & 1u)) CollectOne(*r, view, quality);
    }
    if (quality.particles) CollectParticles(view);
}

void SceneRenderer::BindParams(Program& program, float scale) {
    // Every global render parameter reaches the uniform of the same name, wherever a shader declares one.
    const int count = RenderParams::PropertyCount();
    while (static_cast<int>(program.params.size()) < count) {
        const std::string_view name = RenderParams::PropertyName(static_cast<int>(program.params.size()));
        // Names come from std::string storage, so they end in a null.
        program.params.push_back(glGetUniformLocation(program.id, name.data()));
    }
    for (int id = 0; id < count; ++id) {
        if (program.params[static_cast<size_t>(id)] >= 0) {
            glUniform1f(program.params[static_cast<size_t>(id)], scale * RenderParams::GetGlobalFloat(id));
        }
    }
}

int SceneRenderer::DrawBatches(size_t instanceOffset) {
    int calls = 0;
    unsigned current = 0;
    for (size_t mesh = 0; mesh < kMeshCount; ++mesh) {
        if (batchCount[mesh] == 0) continue;
        const Surface pattern = meshes.ranges[mesh].pattern;
        const unsigned program = pattern == Surface::Plain             ? world.id
                                 : pattern == Surface::BuildingWindows ? patterned[0].id
                                                                       : patterned[1].id;
        if (program != current) {
            glUseProgram(program);
            current = program;
        }
        const size_t first = instanceOffset + batchStart[mesh];
        const GLsizei stride = sizeof(Instance);
        for (unsigned a = 0; a < 3; ++a) {
            glVertexAttribPointer(kRow0 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(first * sizeof(Instance) + a * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(first * sizeof(Instance) + offsetof(Instance, color)));
        const MeshRange& range = meshes.ranges[mesh];
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<size_t>(range.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(batchCount[mesh]));
        ++calls;
    }
    return calls;
}

void SceneRenderer::SetSolidState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view mirrors handedness (the world is left-handed), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
}

void SceneRenderer::SetSeeThroughState() {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::Prime() {
    // Drivers build a shader's machine code for the state it is drawn with when it is first drawn so (a software
    // rasteriser compiles it then, thousands of allocations and milliseconds). A pattern may first come into
    // sight deep in a run, so every mesh is drawn once, solid and see-through, into this framebuffer: one
    // instance scaled to nothing, whose triangles cover no pixel.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (instanceCapacity == 0) {
        instanceCapacity = 1024;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    // One instance a mesh, each batch at its own place in the buffer as in a frame (llvmpipe builds the vertex
    // stage again for batches that start further into the buffer, and so would mid-run), drawn in a frame's order:
    // a mesh after mesh, programs switching where they do.
    upload.assign(kMeshCount, Instance{});
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data());
    for (size_t mesh = 0; mesh < kMeshCount; ++mesh) batchStart[mesh] = static_cast<uint32_t>(mesh);
    batchCount.fill(1);
    for (const bool seeThrough : {false, true}) {
        if (seeThrough) {
            SetSeeThroughState();
        } else {
            SetSolidState();
        }
        DrawBatches(0);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

int SceneRenderer::Draw(glm::ivec2 size, const RenderQuality& quality) {
    const ViewSetup view = ViewFor(size);
    glViewport(0, 0, size.x, size.y);
    glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lastInstances = 0;
    // Primed from the second frame on: the first one (the loading screen) comes up at once, and the driver builds
    // the programs behind it, long before any run.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != primedFramebuffer && firstFrameDrawn) {
        Prime();
        primedFramebuffer = framebuffer;
    }
    firstFrameDrawn = true;
    if (!view.hasCamera) return 0;  // the main camera is off (a full-screen panel covers the scene)

    glm::vec3 pivot(0.0f);
    glm::vec2 bend(0.0f);
    if (const WorldBendingController* bending = Engine::Current().FindComponent<WorldBendingController>()) {
        pivot = bending->PivotPoint();
        bend = bending->DrawnSizes() * WorldBendingController::kBendScale;
    }
    SetLand(view, pivot, bend);
    Collect(view, quality, true);
    return DrawCollected(view, pivot, bend, 1.0f, quality, true);
}

int SceneRenderer::DrawStage(const StageView& stage, glm::ivec2 size, const RenderQuality& quality) {
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GameObject* eye = stage.eye.Get();
    if (!eye) return 0;
    ViewSetup view = ViewFrom(eye->transform.Position(), eye->transform.Rotation(), stage.fieldOfView, stage.nearClip,
                              stage.farClip, size);
    view.layers = stage.layerMask;
    view.hasCamera = true;
    land = LandCulling{};  // no land stands on a stage
    Collect(view, quality, false);
    return DrawCollected(view, glm::vec3(0.0f), glm::vec2(0.0f), 0.0f, quality, false);
}

int SceneRenderer::DrawCollected(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend, float curveScale,
                                 const RenderQuality& quality, bool withSky) {
    const glm::mat4 viewProj = view.projection * view.view;
    // Solid instances grouped by mesh, near to far so early depth tests spare the far pixels; then the see-through
    // ones far to near.
    upload.clear();
    for (size_t mesh = 0; mesh < kMeshCount; ++mesh) {
        std::vector<Instance>& list = solid[mesh];
        const glm::vec3 eye = view.position;
        std::sort(list.begin(), list.end(), [&eye](const Instance& a, const Instance& b) {
            const glm::vec3 pa(a.rows[0].w, a.rows[1].w, a.rows[2].w);
            const glm::vec3 pb(b.rows[0].w, b.rows[1].w, b.rows[2].w);
            return glm::dot(pa - eye, pa - eye) < glm::dot(pb - eye, pb - eye);
        });
        upload.insert(upload.end(), list.begin(), list.end());
    }
    const size_t solidCount = upload.size();
    std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.distance > b.distance;
    });
    for (const Transparent& t : transparent) upload.push_back(t.instance);
    lastInstances += static_cast<int>(upload.size());

    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (upload.size() > instanceCapacity) {
        instanceCapacity = std::max(upload.size() * 2, size_t{1024});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    if (!upload.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data());
    }

    SetSolidState();

    const float fogEnd = std::min(quality.fogEnd, view.farClip);
    for (Program* program : {&patterned[0], &patterned[1], &world}) {
        glUseProgram(program->id);
        glUniformMatrix4fv(program->viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(program->camPos, 1, &view.position[0]);
        glUniform3fv(program->bendPivot, 1, &pivot[0]);
        glUniform2fv(program->bend, 1, &bend[0]);
        glUniform2f(program->fog, std::min(quality.fogStart, fogEnd * 0.5f), fogEnd);
        glUniform3fv(program->fogColor, 1, &kSkyHorizon[0]);
        glUniform3fv(program->sunDir, 1, &kSunDirection[0]);
        BindParams(*program, curveScale);
    }

    int calls = 0;
    uint32_t offset = 0;
    for (size_t mesh = 0; mesh < kMeshCount; ++mesh) {
        batchStart[mesh] = offset;
        batchCount[mesh] = static_cast<uint32_t>(solid[mesh].size());
        offset += batchCount[mesh];
    }
    calls += DrawBatches(0);

    // The sky fills whatever is left, at the far plane.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (withSky) {
        glUseProgram(sky.id);
        const glm::mat4 inverse = glm::inverse(viewProj);
        glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, &inverse[0][0]);
        glUniform3fv(sky.skyTop, 1, &kSkyTop[0]);
        glUniform3fv(sky.skyHorizon, 1, &kSkyHorizon[0]);
        glUniform3fv(sky.sunDir, 1, &kSunDirection[0]);
        glBindVertexArray(skyVao);
        const glm::ivec2 rows = SkyRows(inverse);
        if (rows.y > rows.x) {
            glDrawArrays(GL_TRIANGLES, rows.x * kSkyColumns * 6, (rows.y - rows.x) * kSkyColumns * 6);
        }
        ++calls;
    }

    if (!transparent.empty()) {
        glBindVertexArray(vao);
        SetSeeThroughState();
        batchStart.fill(0);
        batchCount.fill(0);
        uint32_t index = 0;
        for (const Transparent& t : transparent) {
            if (batchCount[t.mesh] == 0) batchStart[t.mesh] = index;
            ++batchCount[t.mesh];
            ++index;
        }
        calls += DrawBatches(solidCount);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    return calls;
}

}  // namespace lr
