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
source "$(dirname "$0")/sanitizers.sh"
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

START=$(date +%s)
sanitize_configure || exit 1
cmake --build "$BUILD" -j"$JOBS" --target "${PROGRAMS[@]}" >> "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
BUILT=$(date +%s)

sanitize_environment
FAILED=0
LOGS=()
for i in "${!PROGRAMS[@]}"; do
    LOG="$WORK/${PROGRAMS[$i]}.log"
    LOGS+=("$LOG")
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
done
END=$(date +%s)
REPORTS=$(sanitize_reports "${LOGS[@]}")
sanitize_print_reports
echo "sanitize-play: built in $((BUILT - START))s, tests ran in $((END - BUILT))s; $REPORTS sanitizer reports"
[ "$FAILED" -eq 0 ] && [ "$REPORTS" -eq 0 ]
