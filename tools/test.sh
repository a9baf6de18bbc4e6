#!/bin/sh
# Builds Quillory with warnings as errors and runs every test (stage "suite"); then the same
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer ("sanitizers"), and each
# fuzz target for 30 s ("fuzz"). Given stage names, runs only those, in the order given.
# Builds and tests use every core; QUILLORY_JOBS=N uses N.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QUILLORY_JOBS:-$(nproc)}
stages=${*:-suite sanitizers fuzz}
for stage in $stages; do
    case "$stage" in
        suite|sanitizers|fuzz) ;;
        *) echo "usage: tools/test.sh [suite] [sanitizers] [fuzz]" >&2; exit 2 ;;
    esac
done
"$top/tools/deps.sh"

for stage in $stages; do
    echo "== tools/test.sh: $stage"
    case "$stage" in
    suite)
        cmake -S "$top" -B "$top/build-test" -G Ninja -DQUILLORY_WERROR=ON \
            -DQUILLORY_REQUIRE_VTERM=ON >/dev/null
        cmake --build "$top/build-test" -j "$jobs"
        ctest --test-dir "$top/build-test" --output-on-failure -j "$jobs"
        ;;
    sanitizers)
        cmake -S "$top" -B "$top/build-asan" -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_SANITIZE=ON \
            -DQUILLORY_REQUIRE_VTERM=ON >/dev/null
        cmake --build "$top/build-asan" -j "$jobs"
        # The first finding ends the process. Exit status 86, not the sanitizers' default 1, so
        # that a finding can never pass for the program's own status 1 in a death test or a
        # terminal test. The terminal tests hand these settings on to the program they start.
        # LeakSanitizer works here (it needs ptrace, which this machine allows).
        ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:exitcode=86" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86" \
            ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"
        ;;
    fuzz)
        "$top/tools/fuzz.sh" 30
        ;;
    esac
done
