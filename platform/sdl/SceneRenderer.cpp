#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/gui/Widgets.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderable.h"
#include "platform/render/WorldBending.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/GlProgram.h"

namespace lr {
namespace {

constexpr glm::vec3 kSkyTop{0.30f, 0.53f, 0.86f};
constexpr glm::vec3 kSkyHorizon{0.80f, 0.87f, 0.95f};
// Toward the sun: high, behind the camera's left shoulder, so fronts facing the camera and the tops are lit.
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
// highlight but on shiny faces) every vertex of a face has that colour anyway, and far off the fog changes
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
// What priming may take of a frame behind the loading screen before it leaves the rest to the next frames (one
// build with an empty shader cache takes longer than this by itself; with a warm one priming fits in a frame or two).
constexpr std::chrono::milliseconds kPrimeBudget{8};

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

bool SceneRenderer::Init(const char* glslVersion, std::string& /*error*/, const RenderRegistry& source) {
    registry = &source;
    glsl = glslVersion;
    return true;
}

bool SceneRenderer::Prepare() {
    if (prepared) return true;
    if (!failure.empty()) return false;
    std::string error;
    if (!Link(error)) {
        failure = "scene renderer: " + error;
        return false;
    }
    prepared = true;
    return true;
}

bool SceneRenderer::Link(std::string& error) {
    const char* glslVersion = glsl.c_str();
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
        program->params.reserve(8);
        program->paramNames.reserve(8);
    }

    glGenVertexArrays(1, &vao);
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &instanceBuffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (unsigned a = kRow0; a <= kTint; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    UploadMeshes();
    return true;
}

void SceneRenderer::UploadMeshes() {
    MeshSet meshes = BuildMeshes(*registry);
    meshGeneration = registry->MeshGeneration();
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.vertices.size() * sizeof(MeshVertex)),
                 meshes.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.indices.size() * sizeof(uint32_t)),
                 meshes.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The driver has its copies; only the ranges are needed from here on.
    ranges = meshes.ranges;
    drawList.Init(*registry, meshes.ranges);
    // Priming draws every mesh once: one instance each, at its own place in the buffer.
    primeInstances.assign(ranges.size(), MeshInstance{});
    primeBatches.clear();
    for (size_t mesh = 0; mesh < ranges.size(); ++mesh) {
        primeBatches.push_back({static_cast<MeshId>(mesh), static_cast<uint32_t>(mesh), 1});
    }
    primedFramebuffer = -1;
    primeNext = 0;
}

void SceneRenderer::BindParams(Program& program, Engine& engine, float scale) {
    // Every global render parameter reaches the uniform of the same name, wherever a shader declares one. The
    // locations are kept by name: another engine may number its parameters otherwise.
    const std::vector<RenderParams::Property>& table = RenderParams::Of(engine);
    if (program.params.size() > table.size()) {
        program.params.clear();
        program.paramNames.clear();
    }
    for (size_t id = 0; id < table.size(); ++id) {
        if (id < program.params.size() && program.paramNames[id] == table[id].name) continue;
        if (id >= program.params.size()) {
            program.params.push_back(-1);
            program.paramNames.emplace_back();
        }
        program.paramNames[id] = table[id].name;
        program.params[id] = glGetUniformLocation(program.id, table[id].name.c_str());
    }
    for (size_t id = 0; id < table.size(); ++id) {
        if (program.params[id] >= 0) glUniform1f(program.params[id], scale * table[id].value);
    }
}

int SceneRenderer::DrawBatches(const std::vector<InstanceBatch>& batches) {
    int calls = 0;
    unsigned current = 0;
    for (const InstanceBatch& batch : batches) {
        if (batch.count == 0) continue;
        const MeshRange& range = ranges[batch.mesh];
        const Surface pattern = range.pattern;
        const unsigned program = pattern == Surface::Plain             ? world.id
                                 : pattern == Surface::BuildingWindows ? patterned[0].id
                                                                       : patterned[1].id;
        if (program != current) {
            glUseProgram(program);
            current = program;
        }
        const size_t first = batch.first;
        const GLsizei stride = sizeof(MeshInstance);
        for (unsigned a = 0; a < 3; ++a) {
            glVertexAttribPointer(kRow0 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(first * sizeof(MeshInstance) + a * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(
            kTint, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(first * sizeof(MeshInstance) + offsetof(MeshInstance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<size_t>(range.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(batch.count));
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

void SceneRenderer::Prime(bool all) {
    // Drivers build a shader's machine code for the state it is drawn with when it is first drawn so (a software
    // rasteriser compiles it then, thousands of allocations and tens of milliseconds each). A pattern may first
    // come into sight deep in a run, so every mesh is drawn once, solid and see-through, into this framebuffer (one
    // instance scaled to nothing, whose triangles cover no pixel), and the sky once under a scissor that passes no
    // pixel. With an empty shader cache that is eight builds of 20-100 ms, so behind the loading screen they are
    // spread over frames (a budget a frame, at least one draw each); a frame that draws the world finishes them.
    const size_t meshes = primeBatches.size();
    const size_t steps = meshes * 2 + 1;  // each mesh solid, the sky, each mesh see-through
    if (primeNext >= steps) return;
    const auto start = std::chrono::steady_clock::now();
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t needed = std::max(primeInstances.size(), size_t{1024});
    if (instanceCapacity < needed) {
        instanceCapacity = needed;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(MeshInstance)), nullptr,
                     GL_STREAM_DRAW);
    }
    // One instance a mesh, each batch at its own place in the buffer as in a frame (llvmpipe builds the vertex
    // stage again for batches that start further into the buffer, and so would mid-run), drawn in a frame's order:
    // a mesh after mesh, programs switching where they do.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(primeInstances.size() * sizeof(MeshInstance)),
                    primeInstances.data());
    bool stateSet = false;
    while (primeNext < steps) {
        if (primeNext == meshes) {
            // The sky in its frame's state, one cell under a scissor that lets no pixel through.
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glUseProgram(sky.id);
            glBindVertexArray(skyVao);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glDisable(GL_SCISSOR_TEST);
            glBindVertexArray(vao);
            stateSet = false;
        } else {
            const bool seeThrough = primeNext > meshes;
            if (!stateSet) {
                if (seeThrough) {
                    SetSeeThroughState();
                } else {
                    SetSolidState();
                }
                stateSet = true;
            }
            primeBatch[0] = primeBatches[seeThrough ? primeNext - meshes - 1 : primeNext];
            DrawBatches(primeBatch);
        }
        ++primeNext;
        if (!all && std::chrono::steady_clock::now() - start >= kPrimeBudget) break;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

int SceneRenderer::Draw(glm::ivec2 size, const RenderQuality& quality, const RenderView& renderView, Engine& engine) {
    const ViewSetup view = ViewFor(renderView, size);
    glViewport(0, 0, size.x, size.y);
    glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lastInstances = 0;
    // The first frame (the loading screen) comes up at once. Behind it, from the second frame on, the programs are
    // linked and the meshes uploaded, and from the next the programs are primed, a few each frame, long before any
    // run; a frame that draws the world has all of it done first.
    const bool first = !firstFrameDrawn;
    firstFrameDrawn = true;
    if (first && !view.hasCamera) return 0;
    const bool justPrepared = !prepared;
    if (!Prepare()) return 0;
    if (registry->MeshGeneration() != meshGeneration) UploadMeshes();
    if (!first && (view.hasCamera || !justPrepared)) {
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        if (framebuffer != primedFramebuffer) {
            primedFramebuffer = framebuffer;
            primeNext = 0;
        }
        Prime(view.hasCamera);
    }
    if (!view.hasCamera) return 0;  // the main camera is off (a full-screen panel covers the scene)

    const glm::vec3 pivot = renderView.bendPivot;
    const glm::vec2 bend = renderView.bendSize * WorldBendingController::kBendScale;
    const std::vector<RenderParams::Property>& params = RenderParams::Of(engine);
    const int curveParam = RenderParams::Find(params, "_CurveStrength");
    SceneFrame frame;
    frame.view = view;
    frame.quality = quality;
    frame.renderables = Renderable::Drawn(engine);
    frame.particles = ParticleEffect::Drawn(engine);
    frame.curveStrength = curveParam >= 0 ? params[static_cast<size_t>(curveParam)].value : 0.0f;
    frame.bendPivot = pivot;
    frame.bend = bend;
    frame.time = static_cast<float>(Time::Now());
    drawList.Build(frame);
    return DrawBuilt(view, pivot, bend, quality, engine, true);
}

int SceneRenderer::DrawStage(const StageView& stage, glm::ivec2 size, const RenderQuality& quality, Engine& engine) {
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!Prepare()) return 0;
    if (registry->MeshGeneration() != meshGeneration) UploadMeshes();
    const GameObject* eye = stage.eye.Get();
    if (!eye) return 0;
    RenderView stageView;
    stageView.hasCamera = true;
    stageView.position = eye->transform.Position();
    stageView.rotation = eye->transform.Rotation();
    stageView.fieldOfView = stage.fieldOfView;
    stageView.nearClip = stage.nearClip;
    stageView.farClip = stage.farClip;
    stageView.layers = stage.layerMask;
    const ViewSetup view = ViewFor(stageView, size);
    SceneFrame frame;
    frame.view = view;
    frame.quality = quality;
    frame.renderables = Renderable::Drawn(engine);
    frame.time = static_cast<float>(Time::Now());
    frame.world = false;
    drawList.Build(frame);
    return DrawBuilt(view, glm::vec3(0.0f), glm::vec2(0.0f), quality, engine, false);
}

int SceneRenderer::DrawBuilt(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend,
                             const RenderQuality& quality, Engine& engine, bool wholeWorld) {
    const glm::mat4 viewProj = view.projection * view.view;
    const std::vector<MeshInstance>& upload = drawList.Instances();
    lastInstances += static_cast<int>(upload.size());

    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (upload.size() > instanceCapacity) {
        instanceCapacity = std::max(upload.size() * 2, size_t{1024});
    }
    // New storage every frame (orphaning the old) so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
    if (!upload.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload.size() * sizeof(MeshInstance)),
                        upload.data());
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
        // A stage is not bent: the world's own bend parameters bind as 0 there.
        BindParams(*program, engine, wholeWorld ? 1.0f : 0.0f);
    }

    int calls = DrawBatches(drawList.SolidBatches());

    // The sky fills whatever is left, at the far plane; a stage keeps its clear background.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (wholeWorld) {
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

    if (!drawList.SeeThroughBatches().empty()) {
        glBindVertexArray(vao);
        SetSeeThroughState();
        calls += DrawBatches(drawList.SeeThroughBatches());
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    return calls;
}

}  // namespace lr
