#pragma once
// The content checker: everything about the track patches that the parser alone does not refuse. Each fault is
// one line naming the file, the entry and what is wrong:
//
//   patches/d.json: groups.hard: no way through between z 42.0 and 47.5 at speed 18.4
//
// Checks: the catalogue and every patch file parse, and every patch file is named by the catalogue; obstacles of a
// group (with the `always` group) do not overlap; obstacles keep 10 units of open track at both ends of their patch;
// moving vehicles sit in groups whose vehicles are put back on reuse, and their start triggers lie before them;
// coin rows have ten coins, lie inside their patch, belong to a group the patch has, and no coin sits inside an
// obstacle; the power-up point is clear; no scenery is both hidden in jet flight and dropped on low-end phones; every
// patch laid in runs has obstacles in each of its four groups, and the patch every run starts on has none in `always`;
// every obstacle group leaves the runner a way through at every speed of a run (tools/patchcheck/WayThrough.h); and
// the tutorial teaches everything it asks: a runner that does exactly what its hints say gets past every obstacle to
// the finish.

#include <string>
#include <vector>

#include "tools/patchcheck/WayThrough.h"
#include "world/PatchContent.h"

namespace lr {

// Appends the faults of one parsed patch to `faults`.
void CheckPatch(const PatchDef& patch, const RunnerModel& runner, std::vector<std::string>& faults);

// The runner's values from a scene settings file (assets/scenes/game.json, runner section); keys the file does not
// have keep the model's defaults. On a problem returns the defaults and sets `error`.
RunnerModel LoadRunnerModel(const std::string& sceneFile, std::string& error);

struct ContentReport {
    std::vector<std::string> faults;
    int patches = 0;    // patch files read
    int groups = 0;     // obstacle groups searched for a way through
    int speeds = 0;     // speeds each group was searched at
    int tutorials = 0;  // patches with lessons, played as a player who does what their hints say
};

// Checks all track content under `assetsDir` (its patches folder and the runner's scene settings).
ContentReport CheckContent(const std::string& assetsDir);

}  // namespace lr
