#!/bin/sh
# Makes the sample game's playable tree: make-game.sh BIN_DIR SAMPLE_DIR GAME_DIR.
# Everything in GAME_DIR is generated; the data folder starts empty every time so
# that no stale archive survives.
set -e
BIN="$1"
SAMPLE="$2"
GAME="$3"

rm -rf "$GAME"
mkdir -p "$GAME/data"

# Text tables go in as they stand, once the linter has passed them.
"$BIN/data-lint" "$SAMPLE/text"
mkdir -p "$GAME/text"
cp "$SAMPLE"/text/*.txt "$GAME/text/"

# Sounds from their recipes: sounds/ is packed into data/sounds.dat below, streams/
# (music, ambient loops) stays loose where the game opens it.
"$BIN/sound-gen" sample "$SAMPLE/sounds/sounds.txt" "$GAME"

"$BIN/archive-tool" pack "$GAME"
