#!/bin/sh
# Runs a test program as an ordinary user, so that the checks root passes
# (file permissions) are really made: as root (CI) through setpriv as nobody,
# as anyone else as that user. Exit 77 (skipped) when root cannot drop its
# rights here. A program nobody cannot reach (a build inside a private
# folder) runs from a copy in a folder of its own under /tmp.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
    echo "unprivileged.sh: cannot run as nobody here (no setpriv or no user nobody)" >&2
    exit 77
fi
asNobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME=/tmp "$@"; }
prog=$1
shift
if asNobody test -x "$prog"; then
    asNobody "$prog" "$@"
    exit $?
fi
copy=$(mktemp -d /tmp/kalvix-unprivileged.XXXXXX) || exit 1
chmod 755 "$copy"
cp "$prog" "$copy/" && chmod 755 "$copy/$(basename "$prog")" || { rm -rf "$copy"; exit 1; }
asNobody "$copy/$(basename "$prog")" "$@"
rc=$?
rm -rf "$copy"
exit $rc
