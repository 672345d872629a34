#!/usr/bin/env bash
# End-to-end: the device operations of the engine (Authenticate, Update, Reset, Reboot) against
# simulated devices that play each answer, checked on the outcomes and on the simulator's record
# of every request that reached a device.
set -euo pipefail
build=${1:?usage: test_device_operations.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
scenario=$here/../data/transport/e2e_operations.ini
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"

netns_require test_device_operations
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
NETNS_PREFIX=opse
netns_setup

netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$scenario" \
    --record "$work/record.jsonl" >"$work/devsim.log" 2>&1
netns_wait_for_text "devices on" 10 "$work/devsim.log" || { cat "$work/devsim.log"; exit 1; }

status=0
netns_foreground ip netns exec "$NS_DRV" "$bin/e2e_driver" --operations "$scenario" "$work/record.jsonl" || status=$?
netns_stop "${NETNS_PIDS[-1]}"
echo "--- simulator"
cat "$work/devsim.log"
echo "--- record"
cat "$work/record.jsonl"
exit "$status"
