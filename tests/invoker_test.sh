#!/usr/bin/env bash
# scripts run with sudo work as the invoking user: what they make in the checkout is that
# user's, and a folder an earlier root run left is handed back; without sudo nothing changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/invoker.sh
source "$root/scripts/invoker.sh"
[ "$(id -u)" = 0 ] || { echo "invoker_test: needs root to change users"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"

fail=0
check() { # name, expected owner uid, path
    local owner
    owner=$(stat -c %u "$3" 2>/dev/null || echo missing)
    if [ "$owner" = "$2" ]; then echo "ok: $1"; else echo "FAILED: $1: owner $owner, expected $2"; fail=1; fi
}
SUDO_UID=65534 SUDO_GID=65534 as_invoker mkdir "$work/as-user"
check "sudo: made as the invoking user" 65534 "$work/as-user"
env -u SUDO_UID -u SUDO_GID bash -c "source '$root/scripts/invoker.sh'; as_invoker mkdir '$work/plain'"
check "no sudo: made as root" 0 "$work/plain"
SUDO_UID=0 as_invoker mkdir "$work/root-sudo"
check "sudo by root: made as root" 0 "$work/root-sudo"
mkdir -p "$work/left/sub"
SUDO_UID=65534 SUDO_GID=65534 invoker_own "$work/left"
check "a root-owned folder goes back to the invoking user" 65534 "$work/left/sub"
[ "$fail" -eq 0 ] && echo "PASSED: sudo runs work as the invoking user"
exit "$fail"
