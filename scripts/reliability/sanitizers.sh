# Shared by the sanitizer runs (sourced, not run): the build folder with the address and
# undefined-behaviour sanitizers and the leak checker, and the report settings that make
# every report fatal and countable.
#   sanitize_configure      configures the build folder (SANITIZE_BUILD, default build-asan)
#   sanitize_environment    a work folder with the reports folder; exports the options
#   sanitize_reports LOG... the number of reports: the files of the address and leak
#                           checkers, and the undefined-behaviour lines in the logs
#   sanitize_print_reports  prints the start of each report file
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${SANITIZE_BUILD:-$ROOT/build-asan}
JOBS=${JOBS:-8}

sanitize_configure()
{
    local launcher=()
    command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMARROWICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "${launcher[@]}" > "$BUILD.log" 2>&1 || { cat "$BUILD.log"; return 1; }
}

# The address and leak reports are written to a file of their own per process, so that
# one from a process the tests start (the game, the tools), whose output a test may not
# show, is counted too; the undefined-behaviour runtime writes to stderr only (with gcc),
# so its reports are counted in the log, and in a child they end it with a failure the
# test sees.
sanitize_environment()
{
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
    mkdir -p "$WORK/reports"
    export ASAN_OPTIONS="log_path=$WORK/reports/asan:detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$ROOT/scripts/reliability/lsan.supp:print_suppressions=0"
}

sanitize_reports()
{
    local count
    count=$(find "$WORK/reports" -type f -size +0 | wc -l)
    for log in "$@"; do
        count=$((count + $(grep -c 'runtime error:' "$log")))
    done
    echo "$count"
}

sanitize_print_reports()
{
    for report in "$WORK"/reports/*; do
        [ -s "$report" ] && { echo "== $(basename "$report")"; head -n 60 "$report"; }
    done
}
