#!/bin/sh
# Runs the game under Xvfb for a few seconds and prints the processor time it used
# as a share of one core: a running game must not spin (the frame loop waits for
# the display's refresh where presenting does not). Not a test; a figure to read.
#   scripts/cpu-load.sh [build folder] [seconds] [window|fullscreen] [scene]
# Without a scene the game runs from its start (the splash, then the main menu). With
# one (menu_main, nav_eroad, town_square, town_hall, ...) the game goes there, and the
# share is that of its frames once it has settled, start-up left out (scene-load).
set -eu
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
MODE=${3:-window}
SCENE=${4:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME="$ROOT/$BUILD/game"
PROGRAM="$ROOT/$BUILD/bin/marrowick"
[ -z "$SCENE" ] || PROGRAM="$ROOT/$BUILD/bin/scene-load"
[ -x "$PROGRAM" ] && [ -d "$GAME" ] || { echo "build the game first ($PROGRAM, $GAME)" >&2; exit 2; }

DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
# A window is asked for by an options file in the save folder ("Quenbury/<title>"):
# the default options (profile 0, volumes 5 and 7, gamma 5, custom cursor) with the
# full-screen byte cleared. Without it the game starts full screen, its default.
if [ "$MODE" = window ]; then
    TITLE=$(awk -F '\t' 'tolower($1) == "title" { sub(/\r$/, "", $2); print $2; exit }' "$GAME/text/interface.txt")
    mkdir -p "$DATA/Quenbury/$TITLE"
    printf '\000\005\007\000\005\001\000\000\000\000\000\000\000\000\000\000' > "$DATA/Quenbury/$TITLE/options.slm"
fi

XVFB="xvfb-run -a -s"
SCREEN="-screen 0 1280x1024x24"
cd "$GAME"
if [ -n "$SCENE" ]; then
    # The tool's own status is the script's: a scene it cannot measure fails here too.
    OUT=$(mktemp)
    STATUS=0
    XDG_DATA_HOME="$DATA" $XVFB "$SCREEN" "$PROGRAM" "$SCENE" "$SECONDS_RUN" > "$OUT" 2>&1 || STATUS=$?
    grep -v -e '^ALSA lib' -e '^warning: ' "$OUT" | sed "s/^/$MODE: /"
    rm -f "$OUT"
    exit "$STATUS"
fi
TIMES=$(mktemp)
XDG_DATA_HOME="$DATA" $XVFB "$SCREEN" \
    /usr/bin/time -f "%U %S" -o "$TIMES" timeout -s INT "$SECONDS_RUN" "$PROGRAM" > /dev/null 2>&1 || true
read -r USER_TIME SYSTEM_TIME <<END
$(tail -n 1 "$TIMES")
END
rm -f "$TIMES"
awk -v u="$USER_TIME" -v s="$SYSTEM_TIME" -v t="$SECONDS_RUN" -v m="$MODE" \
    'BEGIN { printf "%s: %.2f s user + %.2f s system in %d s = %.0f%% of a core\n", m, u, s, t, (u + s) * 100 / t }'
