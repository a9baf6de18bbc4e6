#!/bin/sh
# Checks the C++ sources: their formatting against .clang-format (stage "format": every tracked
# .cpp, .h and .c file) and clang-tidy's checks in .clang-tidy (stage "tidy": every file that
# the build compiles, the fuzz targets among them). Any finding fails. Given stage names, runs
# only those. clang-tidy runs on every core; QUILLORY_JOBS=N uses N.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
stages=${*:-format tidy}
for stage in $stages; do
    case "$stage" in
        format|tidy) ;;
        *) echo "usage: tools/lint.sh [format] [tidy]" >&2; exit 2 ;;
    esac
done
QUILLORY_EXTRA_PACKAGES="clang-format clang-tidy" "$top/tools/deps.sh"
cd "$top"

for stage in $stages; do
    case "$stage" in
    format)
        echo "== tools/lint.sh: format ($(clang-format --version))"
        # A file that would change is named with the lines it would change.
        git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror
        echo "format: no drift"
        ;;
    tidy)
        echo "== tools/lint.sh: tidy ($(clang-tidy --version | grep -i version))"
        # Only configured, not built: clang-tidy needs the compile commands, with clang's own
        # flags, the fuzz targets included.
        cmake -S "$top" -B "$top/build-lint" -G Ninja -DCMAKE_CXX_COMPILER="$("$top/tools/clang.sh")" \
            -DQUILLORY_FUZZ=ON -DQUILLORY_REQUIRE_VTERM=ON >/dev/null
        log="$top/build-lint/clang-tidy.log"
        # run-clang-tidy colours its output even into a file; the log is kept plain.
        status="$top/build-lint/clang-tidy.status"
        { s=0; run-clang-tidy -p "$top/build-lint" -j "${QUILLORY_JOBS:-$(nproc)}" -quiet 2>&1 || s=$?
          echo "$s" >"$status"; } | sed 's/\x1b\[[0-9;]*m//g' >"$log"
        if [ "$(cat "$status")" = 0 ] && ! grep -q ': error:' "$log"; then
            echo "tidy: no findings"
        else
            # The findings with their notes, without the commands and the counts of warnings
            # left out in other people's headers.
            grep -vE '^(clang-tidy|[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed|Use -header-filter)' "$log"
            echo "tidy: findings above (the whole log: $log)"
            exit 1
        fi
        ;;
    esac
done
