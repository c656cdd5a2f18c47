#!/bin/sh
# The build's own requirements, checked on the source tree:
# - it asks for no Qt module that no target links;
# - the set-up script installs no Qt development package for a module the
#   build does not ask for;
# - the project configures without the Qt modules it does not ask for;
# - the set-up (and so CI) configures both modes alike, with warnings as errors.
#   check_build.sh SOURCE_DIR
set -eu
src=$1
fail() { echo "check_build: $*" >&2; exit 1; }

components=$(sed -n 's/^find_package(Qt6 [0-9.]* REQUIRED COMPONENTS \(.*\))$/\1/p' "$src/CMakeLists.txt")
[ -n "$components" ] || fail "no find_package(Qt6 ... COMPONENTS ...) line in CMakeLists.txt"
for c in $components; do
    find "$src" -path "$src/build" -prune -o -name CMakeLists.txt -print | xargs grep -l "Qt6::$c\b" >/dev/null 2>&1 \
        || fail "Qt module $c is required, but no target links Qt6::$c"
done

# qt6-base-dev holds Core, Gui, Widgets and Test; any other qt6-X-dev package
# must be a module the build asks for.
pkgs=$(sed -n 's/^pkgs=(\(.*\))$/\1/p' "$src/scripts/setup.sh")
for p in $pkgs; do
    case $p in
    qt6-base-dev) ;;
    qt6-*-dev)
        module=${p#qt6-}; module=${module%-dev}
        echo " $components " | tr 'A-Z' 'a-z' | grep -q " $module " \
            || fail "scripts/setup.sh installs $p, but the build asks for no such Qt module"
        ;;
    esac
done

# Configures with every other Qt module out of reach.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake -S "$src" -B "$tmp" -DKALVIX_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6SerialBus=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Network=ON \
    >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; fail "the project does not configure"; }
grep -q -- "-Werror" "$tmp/compile_commands.json" || fail "KALVIX_WERROR=ON does not turn warnings into errors"
# One configure line for both modes, with warnings as errors: "run" after
# "test" (or the reverse) rebuilds nothing.
[ "$(grep -c -- '^cmake -S ' "$src/scripts/setup.sh")" = 1 ] && grep -q -- '^cmake -S .*-DKALVIX_WERROR=ON' "$src/scripts/setup.sh" \
    || fail "scripts/setup.sh does not configure both modes alike with KALVIX_WERROR=ON"
echo "check_build: ok"
