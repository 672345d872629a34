#!/usr/bin/env bash
# End-to-end: with no adapter that can capture (only loopback and an interface without an IPv4
# address), start-up tells the user, runs the helper in Tools-Install beside the executable and
# ends the process with exit code 0.
set -euo pipefail
build=${1:?usage: test_no_adapter.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"

netns_require test_no_adapter
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
ns="lsnone-$(netns_tag)"
netns_add "$ns"
ip -n "$ns" link add noaddr0 type veth peer name noaddr1
ip -n "$ns" link set noaddr0 up
ip -n "$ns" link set noaddr1 up

# A copy of the driver with a stand-in helper beside it, so the real helper never changes the
# capabilities of anything in the build tree.
mkdir -p "$work/bin/Tools-Install"
cp "$build/bin/e2e_driver" "$work/bin/"
cat >"$work/bin/Tools-Install/grant-capture.sh" <<STUB
#!/bin/sh
touch "$work/helper-ran"
echo "helper ran"
STUB
chmod +x "$work/bin/Tools-Install/grant-capture.sh"

status=0
netns_foreground ip netns exec "$ns" "$work/bin/e2e_driver" --no-adapter >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"
fail=0
[ "$status" -eq 0 ] || { echo "FAILED: exit code $status, expected 0"; fail=1; }
grep -q "No network adapter detected; if one is connected, grant LanSeeker its capture rights" "$work/out.txt" ||
    { echo "FAILED: the user was not told"; fail=1; }
[ -f "$work/helper-ran" ] || { echo "FAILED: the helper in Tools-Install did not run"; fail=1; }
[ "$fail" -eq 0 ] && echo "PASSED: no adapter -> message, helper, exit 0"
exit "$fail"
