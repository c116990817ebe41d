#!/usr/bin/env bash
# The play tests under the address and undefined-behaviour sanitizers (and the leak
# checker that comes with the address one). Builds the game, its tools, the sample
# data and the named test programs with MARROWICK_SANITIZE in a folder of its own,
# then runs each with its gtest filter; any sanitizer report, failed test or leak
# fails the run and is printed.
#   sanitize-play.sh [PROGRAM FILTER]...   e.g. test_app 'SamplePlay.*'
# The default is every play test: the real-shell ones of test_app and the whole
# play-through of test_playthrough (where there is one).
# Environment: SANITIZE_BUILD (default build-asan), JOBS (default 8).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${SANITIZE_BUILD:-$ROOT/build-asan}
JOBS=${JOBS:-8}
if [ $# -eq 0 ]; then
    set -- test_app 'SamplePlay*:ShedPlay*:MenusPlay*:DialogsPlay*'
    [ -d "$ROOT/tests/playthrough" ] && set -- "$@" test_playthrough 'Playthrough.*'
fi
[ $(($# % 2)) -eq 0 ] || { echo "usage: sanitize-play.sh [PROGRAM FILTER]..." >&2; exit 2; }
PROGRAMS=()
FILTERS=()
while [ $# -gt 0 ]; do
    PROGRAMS+=("$1")
    FILTERS+=("$2")
    shift 2
done

LAUNCHER=()
command -v ccache > /dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
START=$(date +%s)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMARROWICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${LAUNCHER[@]}" > "$BUILD.log" 2>&1 || { cat "$BUILD.log"; exit 1; }
cmake --build "$BUILD" -j"$JOBS" --target "${PROGRAMS[@]}" >> "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
BUILT=$(date +%s)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Every report is fatal. The address and leak reports are written to a file of their
# own per process, so that one from a process the tests start (the game, the tools),
# whose output a test may not show, is counted too; the undefined-behaviour runtime
# writes to stderr only (with gcc), so its reports are counted in the log, and in a
# child they end it with a failure the test sees.
mkdir -p "$WORK/reports"
export ASAN_OPTIONS="log_path=$WORK/reports/asan:detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/reliability/lsan.supp:print_suppressions=0"
FAILED=0
for i in "${!PROGRAMS[@]}"; do
    LOG="$WORK/${PROGRAMS[$i]}.log"
    XDG_DATA_HOME="$WORK" "$BUILD/bin/${PROGRAMS[$i]}" --gtest_filter="${FILTERS[$i]}" > "$LOG" 2>&1
    STATUS=$?
    TESTS=$(grep -o '^\[  PASSED  \] [0-9]* test' "$LOG" | grep -o '[0-9]*')
    UNDEFINED=$(grep -c 'runtime error:' "$LOG")
    echo "sanitize-play: ${PROGRAMS[$i]} '${FILTERS[$i]}': ${TESTS:-0} tests passed, exit status $STATUS"
    if [ "$STATUS" -ne 0 ] || [ "$UNDEFINED" -ne 0 ] || [ -z "$TESTS" ]; then
        FAILED=1
        grep '^\[  FAILED  \]' "$LOG"
        grep -A20 'runtime error:' "$LOG" | head -n 60
        tail -n 30 "$LOG"
    fi
    REPORTS=$((${REPORTS:-0} + UNDEFINED))
done
END=$(date +%s)
REPORTS=$((REPORTS + $(find "$WORK/reports" -type f -size +0 | wc -l)))
for report in "$WORK"/reports/*; do
    [ -s "$report" ] && { echo "== $(basename "$report")"; head -n 60 "$report"; }
done
echo "sanitize-play: built in $((BUILT - START))s, tests ran in $((END - BUILT))s; $REPORTS sanitizer reports"
[ "$FAILED" -eq 0 ] && [ "$REPORTS" -eq 0 ]
