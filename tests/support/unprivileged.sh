#!/bin/sh
# Runs a test program as an ordinary user, so that the checks root passes
# (file permissions) are really made: as root (CI) through setpriv as nobody,
# as anyone else as that user. Exit 77 (skipped) when root cannot drop its
# rights here.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
    echo "unprivileged.sh: cannot run as nobody here (no setpriv or no user nobody)" >&2
    exit 77
fi
exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME=/tmp "$@"
