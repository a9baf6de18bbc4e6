#!/bin/sh
# Builds Quillory with warnings as errors and runs every test.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
cmake -S "$top" -B "$top/build-test" -G Ninja -DQUILLORY_WERROR=ON >/dev/null
cmake --build "$top/build-test"
ctest --test-dir "$top/build-test" --output-on-failure -j2
