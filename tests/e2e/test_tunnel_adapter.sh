#!/usr/bin/env bash
# End-to-end: an adapter whose link type is not Ethernet (a tun interface with an IPv4 address)
# is left out with one log line: no capture on it and no frame injected into it, while the
# Ethernet adapter beside it is used.
set -euo pipefail
build=${1:?usage: test_tunnel_adapter.sh BUILD-DIR}
[ "$(id -u)" = 0 ] || { echo "test_tunnel_adapter: needs root for network namespaces"; exit 77; }
[ -c /dev/net/tun ] || { echo "test_tunnel_adapter: no /dev/net/tun"; exit 77; }

# shellcheck source=single_ns_lib.sh
source "$(dirname "$0")/single_ns_lib.sh"
work=$(mktemp -d)
viewer=
ns=
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null; [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
single_ns_setup desktop-citizen-tun tcz0 tcz1
ns=$SINGLE_NS
ip netns exec "$ns" ip tuntap add dev tcztun0 mode tun
ip -n "$ns" addr add 198.19.0.1/24 dev tcztun0
ip -n "$ns" link set tcztun0 up

ip netns exec "$ns" "$build/bin/lanseeker-logview" >"$work/log.txt" 2>&1 &
viewer=$!
sleep 0.3
# Frames handed to the tun device count as sent or, with no reader attached, as dropped.
tx() {
    local stats=/sys/class/net/tcztun0/statistics
    echo $(($(ip netns exec "$ns" cat $stats/tx_packets) + $(ip netns exec "$ns" cat $stats/tx_dropped)))
}
before=$(tx)
ip netns exec "$ns" "$build/bin/e2e_driver" --adapters >"$work/out.txt" 2>&1
sleep 0.3
after=$(tx)
cat "$work/out.txt"

fail=0
grep -qx "adapter tcz0" "$work/out.txt" || { echo "FAILED: the Ethernet adapter is not used"; fail=1; }
! grep -q "adapter tcztun0" "$work/out.txt" || { echo "FAILED: the tun adapter is used"; fail=1; }
[ "$after" = "$before" ] || { echo "FAILED: frames went to the tun adapter ($before -> $after)"; fail=1; }
skips=$(grep "pcap_datalink(tcztun0) failed." "$work/log.txt" | wc -l)
[ "$skips" -eq 1 ] || { echo "FAILED: expected one line for the skipped adapter, saw $skips"; cat "$work/log.txt"; fail=1; }
[ "$fail" -eq 0 ] && echo "PASSED: a tun adapter is left out with one log line"
exit "$fail"
