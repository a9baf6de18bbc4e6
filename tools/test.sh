#!/bin/sh
# Builds Quillory with warnings as errors and runs every test; then the same suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for 30 s.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
cmake -S "$top" -B "$top/build-test" -G Ninja -DQUILLORY_WERROR=ON >/dev/null
cmake --build "$top/build-test"
ctest --test-dir "$top/build-test" --output-on-failure -j2

cmake -S "$top" -B "$top/build-asan" -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_SANITIZE=ON >/dev/null
cmake --build "$top/build-asan"
# The first finding ends the process. Exit status 86, not the sanitizers' default 1, so that a
# finding can never pass for the program's own status 1 in a death test or a terminal test.
# The terminal tests hand these settings on to the program they start. LeakSanitizer works
# here (it needs ptrace, which this machine allows).
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:exitcode=86" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86" \
    ctest --test-dir "$top/build-asan" --output-on-failure -j2

"$top/tools/fuzz.sh" 30
