#!/usr/bin/env python3
"""The layering check on small trees: what it lets through and what it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayersTest(unittest.TestCase):
    def test_downward_includes_and_links_pass(self):
        code, out = run({
            "platform/core/Engine.h": "#include <vector>\n",
            "platform/physics/Physics.cpp": '#include "platform/core/Engine.h"\n#include <btBulletDynamicsCommon.h>\n',
            "platform/sdl/GlWindow.cpp": '#include <SDL.h>\n#include <GLES3/gl3.h>\n#include "platform/gui/Widgets.h"\n',
            "runner/Character.cpp": '#include "platform/physics/Physics.h"\n#include "game/GameController.h"\n',
            "scenes/GameScenes.cpp": '#include "runner/Character.h"\n',
            "app/main.cpp": '#include <SDL.h>\n#include "platform/sdl/GlWindow.h"\n#include "scenes/GameScenes.h"\n',
            "platform/sdl/SdlMixer.cpp": "#include <SDL_mixer.h>\n",
            "platform/headless/HeadlessMixer.cpp": "#include <vorbis/vorbisfile.h>\n",
            "game/CMakeLists.txt": "add_library(lr_game STATIC a.cpp)\ntarget_link_libraries(lr_game PUBLIC lr_core lr_physics)\n",
        })
        self.assertEqual(code, 0, out)

    def test_faults_are_refused_one_line_each(self):
        cases = [
            ({"game/Scratch.cpp": "#include <SDL.h>\n"}, "game/Scratch.cpp:1: the game layer includes SDL"),
            ({"world/A.cpp": "\n#include <GLES3/gl3.h>\n"}, "world/A.cpp:2: the game layer includes OpenGL"),
            ({"ui/A.cpp": "#include <LinearMath/btVector3.h>\n"}, "the game layer includes Bullet"),
            ({"art/A.cpp": "#include <imgui.h>\n"}, "the game layer includes Dear ImGui"),
            ({"runner/A.cpp": '#include "platform/headless/HeadlessDriver.h"\n'}, "of the headless layer"),
            ({"runner/A.cpp": '#include "scenes/GameScenes.h"\n'}, "of the scenes layer"),
            ({"platform/core/A.h": '#include "platform/physics/Physics.h"\n'}, "the core layer includes"),
            ({"platform/render/A.h": '#include "runner/Character.h"\n'}, "of the game layer"),
            ({"platform/services/A.cpp": "#include <SDL.h>\n"}, "the services layer includes SDL"),
            ({"platform/gui/A.cpp": '#include "platform/render/Renderable.h"\n'}, "the gui layer includes"),
            ({"platform/headless/A.cpp": '#include "platform/sdl/GlWindow.h"\n'}, "of the sdl layer"),
            ({"game/A.cpp": "#include <vorbis/vorbisfile.h>\n"}, "the game layer includes Vorbis"),
            ({"platform/services/A.cpp": "#include <SDL_mixer.h>\n"}, "the services layer includes SDL"),
            ({"platform/services/CMakeLists.txt":
              "target_link_libraries(lr_services PRIVATE SDL2_mixer::SDL2_mixer)\n"},
             "target lr_services (services) links SDL"),
            ({"game/CMakeLists.txt": "add_library(lr_game STATIC a.cpp)\ntarget_link_libraries(lr_game PUBLIC SDL2::SDL2)\n"},
             "target lr_game (game) links SDL"),
            ({"game/CMakeLists.txt": "target_link_libraries(lr_game PUBLIC lr_sdl)\n"}, "links lr_sdl of the sdl layer"),
            ({"platform/core/CMakeLists.txt": "target_link_libraries(lr_core PRIVATE ${BULLET_LIBRARIES})\n"},
             "target lr_core (core) links Bullet"),
            ({"platform/core/CMakeLists.txt": "add_library(lr_newthing STATIC a.cpp)\n"}, "lr_newthing is in no layer"),
        ]
        for files, expected in cases:
            with self.subTest(expected=expected):
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertEqual(len(out.strip().splitlines()), 1, out)


if __name__ == "__main__":
    unittest.main()
