#!/bin/sh
# Builds the libFuzzer targets with clang (address and undefined sanitizers) in
# build-fuzz and runs each for the given number of seconds: fuzz/run.sh [SECONDS].
# Findings are written to build-fuzz/findings; any finding fails the run.
set -e
SECONDS_EACH="${1:-20}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMARROWICK_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$BUILD.log" 2>&1 || { cat "$BUILD.log"; exit 1; }
cmake --build "$BUILD" -j"$(nproc)" > "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
mkdir -p "$BUILD/findings" "$BUILD/corpus"
status=0
for target in "$BUILD"/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    mkdir -p "$BUILD/corpus/$name"
    seeds="$ROOT/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    # fuzz/<name>.options: further libFuzzer flags for one target (its memory limits).
    options=""
    [ -f "$ROOT/fuzz/${name#fuzz_}.options" ] && options="$(cat "$ROOT/fuzz/${name#fuzz_}.options")"
    echo "fuzz: $name for ${SECONDS_EACH}s"
    if ! "$target" -max_total_time="$SECONDS_EACH" -artifact_prefix="$BUILD/findings/$name-" \
            -print_final_stats=0 $options "$BUILD/corpus/$name" $seeds > "$BUILD/$name.log" 2>&1; then
        echo "fuzz: $name FOUND A FAULT"; tail -40 "$BUILD/$name.log"; status=1
    fi
done
exit $status
