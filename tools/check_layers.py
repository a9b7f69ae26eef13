#!/usr/bin/env python3
"""Checks the layering of the tree: who may include whom, and who may link what.

Each folder of the sources belongs to a layer (LAYER_OF_FOLDER). A file may include only headers of the layers its
own layer builds on (MAY_INCLUDE), and a layer may include only the outside libraries it is allowed (LIBRARIES):
SDL (SDL2_mixer too), OpenGL and EGL only in the SDL backend, Bullet only in physics, Dear ImGui only in the widget
layer and the SDL backend, the Vorbis decoder only in the headless backend. The same rules hold for the libraries of the CMake files: a target may link only targets of the
layers below it, and only the outside libraries of its layer.

Usage: tools/check_layers.py [ROOT]   (default: the repository this script is in)
Prints one line a fault, "file:line: ..." for includes and "CMakeLists.txt: target ..." for links, and exits 1 if
there is any.
"""

import os
import re
import sys

ENGINE = ["content", "core", "animation", "physics", "render", "gui", "services"]
GAME = ["game", "runner", "input", "chase", "world", "pickups", "ui", "device", "ads", "art", "audio"]

# The layer of every source folder (the first one or two parts of a path).
LAYER_OF_FOLDER = {f"platform/{name}": name for name in ENGINE}
LAYER_OF_FOLDER.update({"platform/headless": "headless", "platform/sdl": "sdl"})
LAYER_OF_FOLDER.update({name: "game" for name in GAME})
LAYER_OF_FOLDER.update({"scenes": "scenes", "app": "app"})

# Which layers each layer may include. Tools, tests and benchmarks stand outside and are not checked.
MAY_INCLUDE = {
    "content": {"content"},
    "core": {"core"},
    "animation": {"core", "content", "animation"},
    "physics": {"core", "physics"},
    "render": {"core", "render"},
    "gui": {"core", "gui"},
    "services": {"core", "services"},
    "headless": {"headless", *ENGINE},
    "sdl": {"sdl", *ENGINE},
    "game": {"game", *ENGINE},
    "scenes": {"scenes", "game", *ENGINE},
    "app": {"app", "scenes", "game", "headless", "sdl", *ENGINE},
}

# Outside libraries by the headers that name them, and the layers that may use each.
LIBRARY_HEADERS = {
    "SDL": re.compile(r"^(SDL[^/]*\.h|SDL2/.*)$"),
    "Vorbis": re.compile(r"^(vorbis/.*|ogg/.*|stb_vorbis\.h)$"),
    "OpenGL": re.compile(r"^(GLES\d?/.*|GL/.*|EGL/.*|KHR/.*)$"),
    "Bullet": re.compile(r"^(bt[A-Z].*\.h|BulletCollision/.*|BulletDynamics/.*|LinearMath/.*|bullet/.*)$"),
    "Dear ImGui": re.compile(r"^(imgui[^/]*\.h|imgui/.*)$"),
}
LIBRARIES = {
    "SDL": {"sdl", "app"},
    "Vorbis": {"headless"},
    "OpenGL": {"sdl"},
    "Bullet": {"physics"},
    "Dear ImGui": {"gui", "sdl"},
}

# The CMake targets of each layer. A new library of the engine or the game must be added here, so its layer is a
# decision and not an accident.
LAYER_OF_TARGET = {
    "lr_content": "content",
    "lr_core": "core",
    "lr_animation": "animation",
    "lr_physics": "physics",
    "lr_render": "render",
    "lr_gui": "gui",
    "lr_store": "services",
    "lr_services": "services",
    "lr_headless": "headless",
    "lr_sdl": "sdl",
    "lr_imgui_backends": "sdl",
    "lr_game": "game",
    "lr_art": "game",
    "lr_scenes": "scenes",
    "lr_app": "app",
    "lr_heapcount": "app",
    "lanerunner": "app",
}
# Outside libraries as CMake names them, and the layers that may link each.
LINK_LIBRARIES = {
    "SDL": (re.compile(r"^SDL2(_mixer)?::"), LIBRARIES["SDL"]),
    "Vorbis": (re.compile(r"^PkgConfig::VORBIS"), LIBRARIES["Vorbis"]),
    "OpenGL": (re.compile(r"^(PkgConfig::GLES|PkgConfig::EGL|OpenGL::)"), LIBRARIES["OpenGL"]),
    "Bullet": (re.compile(r"^\$\{BULLET_LIBRARIES\}$"), LIBRARIES["Bullet"]),
    "Dear ImGui": (re.compile(r"^\$\{IMGUI_LINK_LIBRARIES\}$"), LIBRARIES["Dear ImGui"]),
    "PNG": (re.compile(r"^PNG::"), {"sdl"}),
}
# Folders whose CMake files hold engine, game or app targets (tests, tools and benchmarks may link anything).
CHECKED_CMAKE_FOLDERS = ["platform", "scenes", "app", *GAME]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = re.compile(r"\.(h|hpp|cpp|cc|c|inl)$")


def layer_of(path):
    parts = path.split("/")
    return LAYER_OF_FOLDER.get("/".join(parts[:2])) or LAYER_OF_FOLDER.get(parts[0])


def check_includes(root, faults):
    for top in sorted({key.split("/")[0] for key in LAYER_OF_FOLDER}):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                layer = layer_of(path)
                if layer is None:
                    faults.append(f"{path}: in no layer (add its folder to tools/check_layers.py)")
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quote, header = match.groups()
                        if quote == '"':
                            target = layer_of(header)
                            if target is not None and target not in MAY_INCLUDE[layer]:
                                faults.append(f"{path}:{number}: the {layer} layer includes {header} "
                                              f"of the {target} layer")
                        for library, pattern in LIBRARY_HEADERS.items():
                            if pattern.match(header) and layer not in LIBRARIES[library]:
                                faults.append(f"{path}:{number}: the {layer} layer includes {library} "
                                              f"(<{header}>)")


def cmake_commands(text, command):
    # Each call of `command`, its arguments as a list (comments and generator-expression wrappers dropped).
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(command + r"\s*\(([^)]*)\)", text):
        yield match.group(1).split()


def check_links(root, faults):
    for top in CHECKED_CMAKE_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            path = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root)
            with open(os.path.join(root, path), encoding="utf-8") as handle:
                text = handle.read()
            for command in ("add_library", "add_executable"):
                for args in cmake_commands(text, command):
                    if args and args[0] not in LAYER_OF_TARGET:
                        faults.append(f"{path}: target {args[0]} is in no layer (add it to tools/check_layers.py)")
            for args in cmake_commands(text, "target_link_libraries"):
                if not args:
                    continue
                target, items = args[0], args[1:]
                layer = LAYER_OF_TARGET.get(target)
                if layer is None:
                    continue
                for item in items:
                    if item in ("PUBLIC", "PRIVATE", "INTERFACE"):
                        continue
                    linked = LAYER_OF_TARGET.get(item)
                    if linked is not None and linked != layer and linked not in MAY_INCLUDE[layer]:
                        faults.append(f"{path}: target {target} ({layer}) links {item} of the {linked} layer")
                    for library, (pattern, allowed) in LINK_LIBRARIES.items():
                        if pattern.match(item) and layer not in allowed:
                            faults.append(f"{path}: target {target} ({layer}) links {library} ({item})")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    check_includes(root, faults)
    check_links(root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layering: {len(faults)} fault(s); the layers and their rules are in docs/architecture.md",
              file=sys.stderr)
        return 1
    print("layering: every include and link runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
