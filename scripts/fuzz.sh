#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, ASan and UBSan over the whole game) and runs each for a
# bounded time on its seed corpus. docs/testing.md ("Fuzzing") explains the targets, longer runs and keeping a
# finding as a case of the corpus.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default: 60 seconds each, every target; `list` lists them)
# Targets run side by side, as many as there are cores (FUZZ_PARALLEL=N sets another number).
#
# A finding (a crash, a sanitizer report, a leak, an input that takes more than 10 s or 2 GB) stops the script with
# status 1, names the target and leaves the input in build/fuzz/findings/<target>/. What each target learns stays in
# build/fuzz/corpus/<target>/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# target: seed folders (the corpus of its own, then shipped content) and dictionary, if any.
declare -A seeds=(
    [replay]="fuzz/corpus/replay"
    [command_line]="fuzz/corpus/command_line"
    [profile]="fuzz/corpus/profile"
    [patch]="fuzz/corpus/patch assets/patches"
    [animator]="fuzz/corpus/animator assets/animation"
    [menu_layout]="fuzz/corpus/menu_layout assets/ui"
    [scene_settings]="fuzz/corpus/scene_settings build/fuzz/seeds/scene_settings"
)
declare -A dictionaries=(
    [replay]="fuzz/replay.dict"
    [command_line]="fuzz/command_line.dict"
    [patch]="fuzz/content.dict"
    [animator]="fuzz/content.dict"
    [menu_layout]="fuzz/content.dict"
    [scene_settings]="fuzz/content.dict"
)
all=(replay command_line profile patch animator menu_layout scene_settings)

seconds="${1:-60}"
[ $# -gt 0 ] && shift
if [ "$seconds" = list ]; then
    printf '%s\n' "${all[@]}"
    exit 0
fi
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: SECONDS is a whole number of seconds, not '$seconds' (usage: scripts/fuzz.sh [SECONDS] [TARGET...])" >&2
    exit 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for target in "${targets[@]}"; do
    [ -n "${seeds[$target]+x}" ] || { echo "fuzz.sh: no target '$target' (scripts/fuzz.sh list)" >&2; exit 2; }
done

scripts/deps.sh fuzz
. scripts/sanitizers.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The scene settings target reads its file's name from a first byte (fuzz/SceneSettingsFuzz.cpp): its seeds are the
# shipped files behind that byte.
mkdir -p build/fuzz/seeds/scene_settings
{ printf '\0'; cat assets/scenes/game.json; } >build/fuzz/seeds/scene_settings/game.json
{ printf '\1'; cat assets/scenes/loading.json; } >build/fuzz/seeds/scene_settings/loading.json

# Runs one target for its time; its outcome is one line, and the finding's details on the error stream.
fuzz_one() {
    local target=$1
    local corpus="build/fuzz/corpus/$target" findings="build/fuzz/findings/$target" log="build/fuzz/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    for folder in ${seeds[$target]}; do mkdir -p "$folder"; done
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                   -artifact_prefix="$root/$findings/")
    [ -n "${dictionaries[$target]+x}" ] && options+=(-dict="${dictionaries[$target]}")
    # shellcheck disable=SC2086  # the seed folders are a list
    if build/fuzz/fuzz/lr_fuzz_"$target" "${options[@]}" "$corpus" ${seeds[$target]} >"$log" 2>&1; then
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $target: ${seconds} s, ${runs:-?} inputs, no finding"
    else
        echo "fuzz $target: FINDING (input in $findings/, whole log in $log):" >&2
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written|    #[0-9] )' "$log" |
            head -n 30 >&2 || tail -n 30 "$log" >&2
        return 1
    fi
}

# One target a core at a time (each fuzzer is one process): on two cores the seven take four rounds of SECONDS.
parallel="${FUZZ_PARALLEL:-$(nproc)}"
status=0
running=0
for target in "${targets[@]}"; do
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
