#!/usr/bin/env bash
# Crash test of the saves: the save loop (build/bin/save-churn, saving profiles and
# options through the game state in a loop) killed with SIGKILL at a random moment,
# KILLS times over in one fresh save folder. After every kill each profile and the
# options file must be whole and either the old or the new one (save-churn check reads
# them through the game's loaders and against its journal of begun and finished
# writes), and the folder may hold nothing but the saves and their temporary files.
#   crash-saves.sh [KILLS] [BUILD]      the long form: 1000 kills; CI's short form: 50
set -u
KILLS=${1:-1000}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${2:-$ROOT/build}
CHURN="$BUILD/bin/save-churn"
[ -x "$CHURN" ] || { echo "crash-saves: build $CHURN first" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data"
JOURNAL="$WORK/journal"
NEW=0 WRITING=0
for kill in $(seq 1 "$KILLS"); do
    FIRST=$("$CHURN" next "$JOURNAL")
    "$CHURN" run "$JOURNAL" "$FIRST" &
    PID=$!
    # A moment within the first 120 ms: start-up and about fifteen rounds of saves.
    sleep "0.$(printf '%03d' $((RANDOM % 120)))"
    kill -KILL "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    if ! "$CHURN" check "$JOURNAL" > "$WORK/check"; then
        echo "crash-saves: after kill $kill (rounds from $FIRST):"
        cat "$WORK/check"
        exit 1
    fi
    NEW=$((NEW + $(grep -c ' new$' "$WORK/check")))
    tail -n 1 "$JOURNAL" 2>/dev/null | grep -q '^begin' && WRITING=$((WRITING + 1))
done
ROUNDS=$("$CHURN" next "$JOURNAL")
TEMPORARY=$(grep -c ' left$' "$WORK/check")
echo "crash-saves: $KILLS kills, $WRITING of them in the middle of a save, $ROUNDS rounds begun;" \
     "every save whole and old or new after each kill ($NEW times the new image of an unfinished save);" \
     "$TEMPORARY temporary files left at the end, never read as saves"
