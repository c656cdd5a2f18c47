#!/usr/bin/env bash
# Kalvix set-up on Debian 12: installs what the build needs with apt (through
# sudo when not root), configures, builds, then either starts the program
# ("run") or runs the test suite ("test").
set -euo pipefail
mode=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KALVIX_BUILD_DIR:-$here/build}
case "$mode" in
run | test) ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

# Qt: only the modules the build links (base: Core, Gui, Widgets, Test; SerialPort).
pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev libgl-dev mbpoll)
[ "$mode" = run ] && pkgs+=(qt6-qpa-plugins)
# The tests also check the layout of the C++ files.
[ "$mode" = test ] && pkgs+=(clang-format)
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi

# One build folder with one set of flags (warnings as errors, as CI builds)
# for both modes, so neither rebuilds what the other built.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVIX_WERROR=ON

case "$mode" in
test)
    cmake --build "$build" -j"$(nproc)"
    cd "$build"
    # The tests spend most of their time waiting on the simulated serial line
    # (under two cores busy across the whole run: reads listen out their late
    # window), so ten times as many run side by side as there are cores.
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(( $(nproc) * 10 ))"
    ;;
run)
    # Only what is run: the program and the simulator.
    cmake --build "$build" -j"$(nproc)" --target kalvix kalvix-sim
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "Kalvix is built ($build/kalvix), but it needs a display to start and none is set" >&2
        echo "(neither DISPLAY nor WAYLAND_DISPLAY). Run this from a desktop session, or" >&2
        echo "with 'xvfb-run bash scripts/setup.sh run' for a virtual one." >&2
        exit 1
    fi
    # Without hardware, start a simulated module on COM1 so there is something to find.
    if [ -z "${KALVIX_COM1:-}" ] && [ ! -e /dev/ttyUSB0 ] && [ -x "$build/kalvix-sim" ]; then
        link="${XDG_RUNTIME_DIR:-/tmp}/kalvix-demo-com1"
        "$build/kalvix-sim" --model Tamsel --link "$link" --baud 9600 --firmware 3 --animate &
        sim=$!
        trap 'kill $sim 2>/dev/null || true' EXIT
        sleep 0.5
        export KALVIX_COM1="$link"
    fi
    "$build/kalvix"
    ;;
esac
