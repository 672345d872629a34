#!/usr/bin/env bash
# End-to-end: lanseeker-cli watch while the simulated network changes under it: three devices
# appear; then one stops answering (silent after the missed rounds), one moves to another IP and
# one gets new firmware; then the stopped one comes back.
set -euo pipefail
build=${1:?usage: test_cli_watch.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_watch
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup

# devices_ini FILE IP-OF-DEVICE-1 FIRMWARE-OF-DEVICE-2 WITH-DEVICE-3
devices_ini() {
    {
        printf '[device.1]\nmac = 02:5E:00:00:20:01\nip = %s\n' "$2"
        printf '[device.2]\nmac = 02:5E:00:00:20:02\nip = 198.18.30.2\nfirmware = %s\n' "$3"
        if [ "$4" = yes ]; then printf '[device.3]\nmac = 02:5E:00:00:20:03\nip = 198.18.30.3\n'; fi
    } >"$1"
}
devices_ini "$work/before.ini" 198.18.30.1 113.30.10.114 yes
devices_ini "$work/during.ini" 198.18.30.11 113.30.10.200 no

cli_start_devsim "$work/before.ini"
ip netns exec "$NS_DRV" "$bin/lanseeker-cli" watch --interval 0.5 --missed 3 --rounds 24 --format json \
    >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
NETNS_PIDS+=("$watch_pid")
netns_wait_for_text 025E00002003 10 "$work/watch.out" || fail "no device appeared"
sleep 1
cli_stop_devsim
cli_start_devsim "$work/during.ini"
netns_wait_for_text '"event":"silent"' 10 "$work/watch.out" || fail "the stopped device never went silent"
cli_stop_devsim
devices_ini "$work/after.ini" 198.18.30.11 113.30.10.200 yes
cli_start_devsim "$work/after.ini"
RC=0
wait "$watch_pid" || RC=$?
expect_rc watch 0

python3 - "$work/watch.out" <<'PY' || fail "watch events"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
seen = [(e["event"], e["device"]["mac"], e.get("previous", "")) for e in events]
expected = [
    ("appeared", "025E00002001", ""), ("appeared", "025E00002002", ""), ("appeared", "025E00002003", ""),
    ("ip-changed", "025E00002001", "198.18.30.1"), ("firmware-changed", "025E00002002", "113.30.10.114"),
    ("silent", "025E00002003", ""), ("back", "025E00002003", ""),
]
assert seen == expected, "\n".join(map(str, seen))
assert all(e["time"].endswith("Z") for e in events)
print("watch: " + ", ".join(e for e, _, _ in seen))
PY
cli_finish
