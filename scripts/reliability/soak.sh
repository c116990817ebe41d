#!/usr/bin/env bash
# Soak: a test binary looping a play-through (--gtest_repeat) with its resident memory
# sampled at a fixed interval from /proc/PID/status. Memory must stay flat: after the
# first loop no sample, and at the end not the peak either, may pass the first loop's
# peak by more than the tolerance. Prints every sample; fails on growth or a failed test.
#   soak.sh [--seconds S | --loops N] [--interval S] [--tolerance-mb M] [--log FILE] BINARY [FILTER]
# The long form: --seconds 3600 --interval 60; CI's short form: a few loops.
set -u
SECONDS_RUN=0 LOOPS=0 INTERVAL=60 TOLERANCE_MB=8 KEEP_LOG=
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) SECONDS_RUN=$2; shift 2 ;;
        --loops) LOOPS=$2; shift 2 ;;
        --interval) INTERVAL=$2; shift 2 ;;
        --tolerance-mb) TOLERANCE_MB=$2; shift 2 ;;
        --log) KEEP_LOG=$2; shift 2 ;;
        -*) echo "soak: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
BINARY=${1:?usage: soak.sh [--seconds S | --loops N] [--interval S] [--tolerance-mb M] [--log FILE] BINARY [FILTER]}
FILTER=${2:-*}
[ -x "$BINARY" ] || { echo "soak: $BINARY is not a program" >&2; exit 2; }
if [ "$SECONDS_RUN" -le 0 ] && [ "$LOOPS" -le 0 ]; then LOOPS=3; fi

WORK=$(mktemp -d)
LOG="$WORK/soak.log"
# The game turns SIGTERM into its close command, which a test binary does not heed:
# it is stopped with SIGKILL, and its temporary folders are kept in WORK.
# --log keeps the test output (every loop's) in FILE.
cleanup()
{
    [ -n "${PID:-}" ] && kill -KILL "$PID" 2>/dev/null
    [ -n "$KEEP_LOG" ] && cp "$LOG" "$KEEP_LOG"
    rm -rf "$WORK"
}
trap cleanup EXIT

# The test main gives every test a fresh save folder; this one only keeps the run off
# the user's own.
REPEAT=-1
[ "$LOOPS" -gt 0 ] && REPEAT=$LOOPS
XDG_DATA_HOME="$WORK" TMPDIR="$WORK" "$BINARY" --gtest_filter="$FILTER" --gtest_repeat="$REPEAT" > "$LOG" 2>&1 &
PID=$!

kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$PID/status" 2>/dev/null; }
loop() { grep -c '^Repeating all tests' "$LOG"; }

echo "soak: $BINARY --gtest_filter=$FILTER, pid $PID, sampled every ${INTERVAL}s"
printf '%8s %6s %10s %10s\n' seconds loop rss_kb peak_kb
START=$(date +%s)
NEXT=$START
BASELINE=0 WORST=0 SAMPLES=0 LAST_PEAK=0 FIRST_LATER=0 LAST_RSS=0
while kill -0 "$PID" 2>/dev/null; do
    NOW=$(date +%s)
    CURRENT=$(loop)
    POLLED=$(kb VmHWM)
    [ -n "$POLLED" ] && LAST_PEAK=$POLLED
    # The first loop's peak, read as the second loop starts.
    if [ "$BASELINE" -eq 0 ] && [ "$CURRENT" -ge 2 ]; then
        BASELINE=$(kb VmHWM)
        echo "soak: first loop's peak ${BASELINE} kB"
    fi
    if [ "$NOW" -ge "$NEXT" ]; then
        RSS=$(kb VmRSS) PEAK=$(kb VmHWM)
        [ -n "$RSS" ] || break
        printf '%8d %6d %10d %10d\n' $((NOW - START)) "$CURRENT" "$RSS" "$PEAK"
        SAMPLES=$((SAMPLES + 1))
        if [ "$BASELINE" -gt 0 ] && [ "$CURRENT" -ge 2 ]; then
            [ "$FIRST_LATER" -eq 0 ] && FIRST_LATER=$RSS
            LAST_RSS=$RSS
            [ "$RSS" -gt "$WORST" ] && WORST=$RSS
        fi
        NEXT=$((NEXT + INTERVAL))
    fi
    if [ "$SECONDS_RUN" -gt 0 ] && [ $((NOW - START)) -ge "$SECONDS_RUN" ]; then
        FINAL_PEAK=$LAST_PEAK
        kill -KILL "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
        PID=
        break
    fi
    sleep 1
done
if [ -n "${PID:-}" ]; then
    FINAL_PEAK=$LAST_PEAK
    wait "$PID"
    STATUS=$?
    PID=
    if [ "$STATUS" -ne 0 ]; then
        echo "soak: the test binary exited with $STATUS"
        grep -B30 '^\[  FAILED  \]' "$LOG" | head -n 80
        tail -n 20 "$LOG"
        exit 1
    fi
fi
FINAL_PEAK=${FINAL_PEAK:-0}
LOOPS_DONE=$(grep -c '^\[  PASSED  \]\|^\[  FAILED  \] [0-9]* test' "$LOG")

if grep -q '^\[  FAILED  \]' "$LOG"; then
    echo "soak: a test failed"
    grep -B30 '^\[  FAILED  \] .* ms)$' "$LOG" | head -n 120
    grep '^\[  FAILED  \] .* ms)$' "$LOG" | sort | uniq -c
    exit 1
fi
if [ "$BASELINE" -eq 0 ]; then
    echo "soak: the first loop never ended; no baseline"; exit 1
fi
LIMIT=$((BASELINE + TOLERANCE_MB * 1024))
echo "soak: $LOOPS_DONE loops in $(( $(date +%s) - START ))s, $SAMPLES samples; first loop's peak ${BASELINE} kB," \
     "later samples from ${FIRST_LATER} kB to ${LAST_RSS} kB, at most ${WORST} kB;" \
     "final peak ${FINAL_PEAK} kB (limit ${LIMIT} kB)"
if [ "$WORST" -gt "$LIMIT" ] || [ "$FINAL_PEAK" -gt "$LIMIT" ]; then
    echo "soak: resident memory grew beyond the first loop"; exit 1
fi
echo "soak: flat"
