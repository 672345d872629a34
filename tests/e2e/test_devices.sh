#!/usr/bin/env bash
# End-to-end: the real capture transport, control core and message handling against simulated
# devices in private network namespaces, with every checksum on the wire verified by tshark.
set -euo pipefail
build=${1:?usage: test_devices.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
scenario=$here/../data/transport/e2e_devices.ini
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"

netns_require test_devices
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup

netns_background ip netns exec "$NS_DRV" tcpdump -i "$VETH_DRV" --immediate-mode -U -s 0 -w "$work/wire.pcap" 2>"$work/tcpdump.log"
tcpdump_pid=${NETNS_PIDS[-1]}
netns_wait_for_text "listening on" 10 "$work/tcpdump.log" || { cat "$work/tcpdump.log"; exit 1; }
netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$scenario" \
    >"$work/devsim.log" 2>&1
devsim_pid=${NETNS_PIDS[-1]}
netns_wait_for_text "devices on" 10 "$work/devsim.log" || { cat "$work/devsim.log"; exit 1; }

status=0
netns_foreground ip netns exec "$NS_DRV" "$bin/e2e_driver" "$scenario" \
    "ip netns exec $NS_SIM $bin/frame_injector $VETH_SIM" || status=$?
sleep 0.5
netns_stop "$tcpdump_pid"
netns_stop "$devsim_pid"
echo "--- simulator"
cat "$work/devsim.log"

checks=(-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE)
bad=$(tshark -r "$work/wire.pcap" "${checks[@]}" -Y 'ip.checksum.status == "Bad" || udp.checksum.status == "Bad"' 2>/dev/null | wc -l)
good=$(tshark -r "$work/wire.pcap" "${checks[@]}" -Y 'udp.checksum.status == "Good" && udp.port == 8500' 2>/dev/null | wc -l)
echo "tshark: $good frames with verified UDP checksums, $bad with a bad IP or UDP checksum"
if [ "$bad" -ne 0 ]; then
    tshark -r "$work/wire.pcap" "${checks[@]}" -Y 'ip.checksum.status == "Bad" || udp.checksum.status == "Bad"' 2>/dev/null
    status=1
fi
[ "$good" -ge 20 ] || { echo "too few verified frames"; status=1; }
exit "$status"
