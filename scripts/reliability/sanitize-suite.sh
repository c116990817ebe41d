#!/usr/bin/env bash
# The whole headless test suite (ctest, every test but the xvfb ones) under the address
# and undefined-behaviour sanitizers and the leak checker: everything is built with
# MARROWICK_SANITIZE in a folder of its own, then ctest runs it; a failed test, or a
# report from any process (a test program, or the game and the tools the tests start),
# fails the run and is printed. The soak is left out: its bound, 8 MB over the first
# loop's peak of resident memory, is one for the game's own memory, while under the
# address checker a test process holds some 400 MB, mostly the checker's shadow memory
# and its quarantine of freed blocks, which moves by more than that beside other tests.
#   sanitize-suite.sh [CTEST ARGUMENTS]...   e.g. -R 'PictureLoad|PicturesAhead'
# Environment: SANITIZE_BUILD (default build-asan), JOBS (default 8).
set -u
source "$(dirname "$0")/sanitizers.sh"

START=$(date +%s)
sanitize_configure || exit 1
cmake --build "$BUILD" -j"$JOBS" >> "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
BUILT=$(date +%s)

sanitize_environment
LOG="$WORK/ctest.log"
ctest --test-dir "$BUILD" -LE xvfb -E '^Reliability\.Soak$' -j"$JOBS" --output-on-failure "$@" > "$LOG" 2>&1
STATUS=$?
END=$(date +%s)
grep -E '^[0-9]+% tests passed|tests failed out of' "$LOG"
if [ "$STATUS" -ne 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$LOG"
    grep -A20 'runtime error:' "$LOG" | head -n 60
fi
REPORTS=$(sanitize_reports "$LOG")
sanitize_print_reports
echo "sanitize-suite: built in $((BUILT - START))s, tests ran in $((END - BUILT))s; exit status $STATUS; $REPORTS sanitizer reports"
[ "$STATUS" -eq 0 ] && [ "$REPORTS" -eq 0 ]
