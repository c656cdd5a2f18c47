#!/usr/bin/env bash
# The simulator against an independent Modbus master (mbpoll): reading 40001
# gives model code × 256 + firmware; a write (function 06) reads back.
# Exits 77 (skipped) when mbpoll is not installed.
set -u
sim=$1
if ! command -v mbpoll >/dev/null 2>&1; then
    echo "mbpoll is not installed: skipped"
    exit 77
fi
dir=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- simulator log:"; cat "$dir/requests.log" 2>/dev/null; exit 1; }

"$sim" --model Ulvane --firmware 3 --baud 19200 --link "$dir/com1" --log "$dir/requests.log" </dev/null >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 100); do [ -L "$dir/com1" ] && break; sleep 0.05; done
[ -L "$dir/com1" ] || fail "the simulator made no link: $(cat "$dir/out")"

poll() { timeout 20 mbpoll -m rtu -b 19200 -P none -t 4 -1 -o 1 "$@" "$dir/com1" 2>&1; }

out=$(poll -a 1 -r 1 -c 1)
echo "$out" | tail -3
grep -Eq '^\[1\]:[[:space:]]+2563$' <<<"$out" || fail "40001 should read 2563 (10 × 256 + 3)"

out=$(timeout 20 mbpoll -m rtu -b 19200 -P none -t 4 -1 -o 1 -a 1 -r 200 "$dir/com1" 12345 2>&1)
echo "$out" | tail -2
out=$(poll -a 1 -r 199 -c 2)
echo "$out" | tail -3
grep -Eq '^\[200\]:[[:space:]]+12345$' <<<"$out" || fail "40200 should read back 12345"

out=$(poll -a 1 -r 2 -c 9)
grep -Eq '^\[10\]:[[:space:]]+0$' <<<"$out" || fail "block read of 40002..40010"

grep -q 'baud=19200 slave=1 fn=06 reg=40200 value=12345 -> answered' "$dir/requests.log" || fail "request log"
echo "mbpoll reads 40001 = 2563 from a simulated Ulvane, firmware 3"
exit 0
