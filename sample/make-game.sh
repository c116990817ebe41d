#!/bin/sh
# Makes the sample game's playable tree: make-game.sh BIN_DIR SAMPLE_DIR GAME_DIR [VIDEO_DIR].
# Everything in GAME_DIR is generated. The tree is made whole in a folder beside it and
# then put in its place, so nothing stale survives and a game or test reading the old
# tree never sees a half-made one. VIDEO_DIR holds the videos video-gen has made from
# the sample's recipe (the build keeps them, as they are slow to encode); without it
# they are made here.
set -e
BIN="$1"
SAMPLE="$2"
FINAL="$3"
VIDEOS="$4"
GAME="$FINAL.making"

rm -rf "$GAME"
mkdir -p "$GAME/data"

mkdir -p "$GAME/text"
cp "$SAMPLE"/text/*.txt "$GAME/text/"

# Fonts: DejaVu (fonts-dejavu-core and fonts-dejavu-extra), registered by the game
# from the interface archive. Only faces whose family names differ by weight and
# slant are taken, so that a face name picks one family.
DEJAVU=/usr/share/fonts/truetype/dejavu
mkdir -p "$GAME/interface/fonts"
for face in DejaVuSans DejaVuSans-Bold DejaVuSerif DejaVuSerif-Bold DejaVuSerif-Italic; do
    lower=$(echo "$face" | tr 'A-Z' 'a-z')
    cp "$DEJAVU/$face.ttf" "$GAME/interface/fonts/$lower.ttf"
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$GAME/fonts-copyright.txt" 2>/dev/null || true

# Pictures, drawn from the recipe into the interface, inventory and scenes folders.
"$BIN/image-generator" "$SAMPLE/art/images.txt" "$GAME" "$DEJAVU/DejaVuSans.ttf"

# Sounds from their recipes: sounds/ is packed into data/sounds.dat below, streams/
# (music, ambient loops) stays loose where the game opens it.
"$BIN/sound-gen" sample "$SAMPLE/sounds/sounds.txt" "$GAME"

# Videos: movies/ and the video objects' video/ are loose files the game opens from disk.
if [ -z "$VIDEOS" ]; then
    VIDEOS="$GAME/.videos"
    "$BIN/video-gen" sample "$SAMPLE/video/videos.txt" "$VIDEOS"
fi
cp -R "$VIDEOS/movies" "$VIDEOS/video" "$GAME/"
rm -rf "$GAME/.videos"

# Scenes: each source NAME.scene becomes scenes/FOLDER/NAME.slm, FOLDER being the
# name up to its first underscore, where the game looks for it.
for source in "$SAMPLE"/scenes/*.scene; do
    name=$(basename "$source" .scene)
    folder=${name%%_*}
    mkdir -p "$GAME/scenes/$folder"
    "$BIN/scene-tool" build "$source" "$GAME/scenes/$folder/$name.slm"
done

# The tables, the scenes' scripts and the items' pictures are checked before anything
# is packed.
"$BIN/data-lint" "$SAMPLE/text" "$GAME/scenes" "$GAME"

"$BIN/archive-tool" pack "$GAME"

rm -rf "$FINAL.old"
if [ -e "$FINAL" ]; then mv "$FINAL" "$FINAL.old"; fi
mv "$GAME" "$FINAL"
rm -rf "$FINAL.old"
