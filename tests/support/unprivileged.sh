#!/bin/sh
# Runs a test program as an ordinary user, so that the checks root passes
# (file permissions) are really made: as root (CI) through setpriv as nobody,
# as anyone else as that user. Exit 77 (skipped, with the reason) when root
# cannot drop its rights here.
#
# A build folder may lie where nobody cannot reach it (a checkout in a home
# or temporary folder of mode 0700): the program then runs from a copy in a
# fresh temporary folder that nobody may enter, which is removed afterwards.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
    echo "unprivileged.sh: cannot run as nobody here (no setpriv or no user nobody)" >&2
    exit 77
fi
program="$1"
shift
as_nobody() {
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME=/tmp "$@"
}
if as_nobody test -x "$program" 2>/dev/null; then
    exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME=/tmp "$program" "$@"
fi

# Not reachable in place: run a copy from a folder nobody can reach.
for base in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
    [ -d "$base" ] || continue
    dir=$(mktemp -d "$base/kalvix-unprivileged.XXXXXX" 2>/dev/null) || continue
    copy="$dir/$(basename "$program")"
    if chmod 755 "$dir" && cp "$program" "$copy" && chmod 755 "$copy" \
        && as_nobody sh -c 'cd "$1" && test -x "$2"' sh "$dir" "$copy" 2>/dev/null; then
        # The copy goes when the program ends, whichever way it ends.
        trap 'rm -rf "$dir"' EXIT
        trap 'exit 143' TERM
        trap 'exit 130' INT
        (cd "$dir" && as_nobody "$copy" "$@")
        exit $?
    fi
    rm -rf "$dir"
done
echo "unprivileged.sh: $program is out of reach of user nobody (a private folder on its path)" \
     "and no temporary folder lets nobody run a copy of it" >&2
exit 77
