#!/bin/sh
# Prints the clang++ that the fuzz targets and clang-tidy build with: the newest one present
# that can link a libFuzzer target; when none can, the distribution's clang is installed.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
links() {
    command -v "$1" >/dev/null 2>&1 &&
        "$1" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
}
candidates() {
    # Versioned names newest first, then the unversioned one.
    for c in /usr/bin/clang++-[0-9]*; do [ -x "$c" ] && echo "$c"; done | sort -t- -k2 -rn
    echo clang++
}
for c in $(candidates); do
    if links "$c"; then echo "$c"; exit 0; fi
done
QUILLORY_EXTRA_PACKAGES="clang libclang-rt-dev" "$top/tools/deps.sh" >&2
if links clang++; then echo clang++; exit 0; fi
echo "tools/clang.sh: no clang++ here links a libFuzzer target" >&2
exit 1
