#!/bin/sh
# Every line of the tracked C++ files is laid out as the project's
# .clang-format says; the lines that are not are named.
#   check_format.sh SOURCE_DIR
# The tree is kept with clang-format 14 (Debian 12's): another version lays
# some lines out otherwise, so without clang-format 14 the check is skipped
# (exit 77), not failed. KALVIX_CLANG_FORMAT names another binary to use.
set -eu
src=$1
skip() { echo "check_format: skipped: $*"; exit 77; }

tool=${KALVIX_CLANG_FORMAT:-}
if [ -z "$tool" ]; then
    for t in clang-format-14 clang-format; do
        if command -v "$t" >/dev/null 2>&1; then
            tool=$t
            break
        fi
    done
fi
[ -n "$tool" ] && command -v "$tool" >/dev/null 2>&1 \
    || skip "clang-format is not installed (scripts/setup.sh test installs it)"
version=$("$tool" --version | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
[ "$version" = 14 ] || skip "$tool is version ${version:-unknown}, the tree is kept with clang-format 14"

cd "$src"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h' >"$list"
else
    # A tree without its history (an unpacked archive): its sources.
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort >"$list"
fi
[ -s "$list" ] || { echo "check_format: no C++ files found in $src" >&2; exit 1; }

if xargs "$tool" --dry-run --Werror <"$list"; then
    echo "check_format: ok ($(wc -l <"$list") files)"
else
    echo "check_format: the lines above are off the format: run clang-format -i on their files" >&2
    exit 1
fi
