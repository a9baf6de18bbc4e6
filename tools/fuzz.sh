#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given number of seconds (60 by default), starting from
# its seed corpus in fuzz/corpus/<target>. A crashing input is saved in fuzz/crashes/<target>/;
# the script fails when any target crashed.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in
    ''|*[!0-9]*) echo "usage: tools/fuzz.sh [seconds per target]" >&2; exit 2 ;;
esac

"$top/tools/deps.sh"
cxx=$("$top/tools/clang.sh")
cmake -S "$top" -B "$top/build-fuzz" -G Ninja \
    -DCMAKE_CXX_COMPILER="$cxx" -DQUILLORY_FUZZ=ON -DQUILLORY_TESTS=OFF >/dev/null
cmake --build "$top/build-fuzz" -j "${QUILLORY_JOBS:-$(nproc)}" --target fuzzers

# Invariant checks abort; sanitizer findings and leaks end the run at the first one.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=""
for target in line_read build_array bulletin_load header input_decoder screen_writer; do
    name="fuzz_$target"
    seeds="$top/fuzz/corpus/$target"
    # What the runs learn is kept in the build directory, so that the next run starts from
    # there; the seeds in the repository stay as they are.
    work="$top/build-fuzz/corpus/$target"
    crashes="$top/fuzz/crashes/$target"
    log="$top/build-fuzz/$name.log"
    mkdir -p "$work" "$crashes" "$seeds"
    echo "== $name: $seconds s"
    # -timeout: an input that takes 10 s is a hang, and counts as a crash.
    if (cd "$top/build-fuzz" && "./fuzz/$name" -max_total_time="$seconds" -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$seeds") >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 3 "$log"
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
    else
        echo "$name CRASHED; input saved in $crashes/, log in $log:"
        grep -E 'ERROR|runtime error|invariant failed|SUMMARY|Test unit written' "$log" || tail -n 20 "$log"
        failed="$failed $name"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzz targets that crashed:$failed"
    exit 1
fi
echo "fuzz: no crashes"
