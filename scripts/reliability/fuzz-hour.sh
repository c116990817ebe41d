#!/usr/bin/env bash
# The long fuzz run: every libFuzzer target for an hour (or SECONDS) under its memory
# limits, as many at once as there are cores (FUZZ_JOBS), at low priority. Prints each
# target's executions and peak memory and lists the slow inputs libFuzzer kept; any
# crash, leak, sanitizer report or memory-limit finding fails it (see fuzz/run.sh).
#   fuzz-hour.sh [SECONDS]      the long form: 3600; the CI smoke is fuzz/run.sh 20
set -u
SECONDS_EACH=${1:-3600}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
START=$(date +%s)
FUZZ_JOBS=${FUZZ_JOBS:-$(nproc)} nice -n 10 "$ROOT/fuzz/run.sh" "$SECONDS_EACH"
STATUS=$?
echo "fuzz-hour: $(( ($(date +%s) - START) / 60 )) minutes on $(nproc) cores, exit status $STATUS"
SLOW=$(find "$ROOT/build-fuzz/findings" -name '*-slow-unit-*' 2>/dev/null)
if [ -n "$SLOW" ]; then
    echo "fuzz-hour: slow inputs (not failures; worth a look):"
    echo "$SLOW" | sed 's#.*/##' | sed 's/-slow-unit-.*//' | sort | uniq -c
fi
exit $STATUS
