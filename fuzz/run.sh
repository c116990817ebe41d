#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined sanitizers) in
# build-fuzz and runs each for the given number of seconds: fuzz/run.sh [SECONDS].
# FUZZ_JOBS=N runs N targets at once (the long runs: an hour each on every core).
# Findings are written to build-fuzz/findings; any finding fails the run. First each
# target runs its seeds once from a relative corpus path, and must run them all.
# Every run has a memory limit: an input that makes the game ask for more than 512 MB
# at once or in all (a picture, font or record that claims a huge size) is a finding.
# FUZZ_TARGETS="archive script" runs only those targets; FUZZ_BUILD_JOBS=N builds with N jobs.
# The timed run closes the target's stderr (-close_fd_mask=2): the game's one-line
# warnings about bad data, millions in an hour, would fill the disk; libFuzzer keeps
# its own output and the sanitizer reports on a copy of the descriptor.
set -e
SECONDS_EACH="${1:-20}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
LIMITS="-rss_limit_mb=512 -malloc_limit_mb=512"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMARROWICK_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$BUILD.log" 2>&1 || { cat "$BUILD.log"; exit 1; }
cmake --build "$BUILD" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" > "$BUILD.log" 2>&1 || { tail -50 "$BUILD.log"; exit 1; }
mkdir -p "$BUILD/findings" "$BUILD/corpus"

# Seeds named by a path relative to the working directory, as libFuzzer users give
# them, must all be read and run: each is kept (-keep_seed), so the corpus counts
# every non-empty seed file, and an input that could not be read would count none.
seeds_run_from_relative_path() {
    target="$1" name="$2" relative="seeds/${2#fuzz_}"
    [ -d "$ROOT/fuzz/$relative" ] || return 0
    count=$(find "$ROOT/fuzz/$relative" -type f -size +0 | wc -l)
    [ "$count" -gt 0 ] || return 0
    (cd "$ROOT/fuzz" && "$target" $LIMITS -runs=0 -keep_seed=1 -artifact_prefix="$BUILD/findings/$name-" "$relative") \
        > "$BUILD/$name.seeds.log" 2>&1 && grep -q "INITED.* corp: $count/" "$BUILD/$name.seeds.log"
}

# One target: its seeds from a relative path, then its timed run; 1 on a finding.
run_target() {
    target="$1" name="$(basename "$1")"
    if ! seeds_run_from_relative_path "$target" "$name"; then
        echo "fuzz: $name did not run every seed given by a relative path"; tail -20 "$BUILD/$name.seeds.log"
        return 1
    fi
    mkdir -p "$BUILD/corpus/$name"
    seeds="$ROOT/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    # fuzz/<name>.options: further libFuzzer flags for one target (its memory limits).
    options=""
    [ -f "$ROOT/fuzz/${name#fuzz_}.options" ] && options="$(cat "$ROOT/fuzz/${name#fuzz_}.options")"
    echo "fuzz: $name for ${SECONDS_EACH}s"
    if ! "$target" $LIMITS -max_total_time="$SECONDS_EACH" -artifact_prefix="$BUILD/findings/$name-" \
            -print_final_stats=1 -close_fd_mask=2 $options "$BUILD/corpus/$name" $seeds > "$BUILD/$name.log" 2>&1; then
        echo "fuzz: $name FOUND A FAULT"; tail -40 "$BUILD/$name.log"; return 1
    fi
    echo "fuzz: $name done: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/$name.log" | grep -o '[0-9]*$') runs, $(grep -o 'stat::peak_rss_mb: *[0-9]*' "$BUILD/$name.log" | grep -o '[0-9]*$') MB at most"
}

JOBS="${FUZZ_JOBS:-1}"
rm -f "$BUILD"/fuzz_*.out
status=0
running=0
for target in "$BUILD"/bin/fuzz_*; do
    [ -x "$target" ] || continue
    if [ -n "${FUZZ_TARGETS:-}" ]; then
        case " $FUZZ_TARGETS " in *" $(basename "$target" | sed 's/^fuzz_//') "*) ;; *) continue ;; esac
    fi
    if [ "$JOBS" -le 1 ]; then
        run_target "$target" || status=1
        continue
    fi
    ( run_target "$target" ) > "$BUILD/$(basename "$target").out" 2>&1 &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait -n 2>/dev/null || true
        running=$((running - 1))
    fi
done
if [ "$JOBS" -gt 1 ]; then
    wait
    for out in "$BUILD"/fuzz_*.out; do
        cat "$out"
        grep -q "FOUND A FAULT\|did not run every seed" "$out" && status=1
    done
fi
exit $status
