#!/usr/bin/env bash
# The real-shell play tests under the address and undefined-behaviour sanitizers (and
# the leak checker that comes with the address one). Builds the game, its tools, the
# sample data and the app tests with MARROWICK_SANITIZE in a folder of its own, then
# runs the play tests; any sanitizer report fails the run and is printed.
#   sanitize-play.sh [FILTER]      a gtest filter; the default is every play test
# Environment: SANITIZE_BUILD (default build-asan), JOBS (default 8).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${SANITIZE_BUILD:-$ROOT/build-asan}
JOBS=${JOBS:-8}
FILTER=${1:-SamplePlay*:ShedPlay*:MenusPlay*:DialogsPlay*}

LAUNCHER=()
command -v ccache > /dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
START=$(date +%s)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMARROWICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${LAUNCHER[@]}" > "$BUILD.log" 2>&1 || { cat "$BUILD.log"; exit 1; }
cmake --build "$BUILD" -j"$JOBS" --target test_app >> "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
BUILT=$(date +%s)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
LOG="$WORK/play.log"
# Every report is fatal. The address and leak reports are written to a file of their
# own per process, so that one from a process the tests start (the game, the tools),
# whose output a test may not show, is counted too; the undefined-behaviour runtime
# writes to stderr only (with gcc), so its reports are counted in the log, and in a
# child they end it with a failure the test sees.
mkdir -p "$WORK/reports"
export ASAN_OPTIONS="log_path=$WORK/reports/asan:detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/reliability/lsan.supp:print_suppressions=0"
XDG_DATA_HOME="$WORK" "$BUILD/bin/test_app" --gtest_filter="$FILTER" > "$LOG" 2>&1
STATUS=$?
END=$(date +%s)
TESTS=$(grep -o '^\[  PASSED  \] [0-9]* test' "$LOG" | grep -o '[0-9]*')
REPORTS=$(( $(find "$WORK/reports" -type f -size +0 | wc -l) + $(grep -c 'runtime error:' "$LOG") ))
echo "sanitize-play: built in $((BUILT - START))s, tests ran in $((END - BUILT))s; ${TESTS:-0} tests passed," \
     "$REPORTS sanitizer reports, exit status $STATUS"
if [ "$STATUS" -ne 0 ] || [ "$REPORTS" -ne 0 ] || [ -z "$TESTS" ]; then
    grep '^\[  FAILED  \]' "$LOG"
    grep -A20 'runtime error:' "$LOG" | head -n 60
    tail -n 30 "$LOG"
    for report in "$WORK"/reports/*; do
        [ -s "$report" ] && { echo "== $(basename "$report")"; head -n 60 "$report"; }
    done
    exit 1
fi
