#!/bin/sh
# Builds Quillory and starts it on the sample bulletins.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build" --target quillory
cd "$top/sample"
exec "$top/build/src/app/quillory" QXDATA.DAT
