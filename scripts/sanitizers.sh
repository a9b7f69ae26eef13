# The settings of every run of a sanitizer build, sourced by the scripts that run one (scripts/test.sh asan,
# scripts/fuzz.sh, scripts/soak.sh); the asan test preset (CMakePresets.json) sets the same for ctest. Errors stop
# the run, leaks are errors, and the GL driver's own allocations are suppressed (tools/lsan.supp).
sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$sanitizer_root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset sanitizer_root
