#!/bin/sh
# Builds Quillory for speed and runs its benchmarks: beside less and dialog in a pseudo-terminal
# (both installed when missing), then the loaders and printing on large inputs.
# Every table runs twice: on a terminal that confirms left and right margins, and on one whose
# entry has none (TERM=tmux-256color). Arguments go to quillory_bench (--json FILE, --size
# COLSxROWS, --quiet MS, --only PROGRAM, --quillory PATH, --path margins|plain, --record DIR,
# --no-cpu, --readers N: 200 unless given).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
QUILLORY_EXTRA_PACKAGES="dialog less" "$top/tools/deps.sh"
cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-bench" --target quillory quillory_bench quillory_floor quillory_scale
"$top/build-bench/bench/quillory_bench" --readers 200 "$@"
echo
"$top/build-bench/bench/quillory_scale"
