#!/usr/bin/env bash
# End-to-end: the real capture transport, control core and message handling against simulated
# devices in private network namespaces, with every checksum on the wire and the IP identifications
# of the program's frames verified by tshark.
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

# Every frame the program sends takes the next IP identification of one counter shared by all
# requests: distinct and increasing (modulo 65536) in the order they leave.
drv_ip=${NETNS_DRV_ADDR:-198.18.0.1/15}
ip_ids=()
while read -r id; do
    ip_ids+=($((id)))
done < <(tshark -r "$work/wire.pcap" -Y "ip.src == ${drv_ip%/*} && udp.srcport == 8505" -T fields -e ip.id 2>/dev/null)
declare -A seen_ids=()
previous=""
for id in "${ip_ids[@]}"; do
    if [ -n "${seen_ids[$id]:-}" ]; then
        echo "IP identification $id repeated"
        status=1
        break
    fi
    if [ -n "$previous" ] && [ $(((id - previous + 65536) % 65536)) -gt 32767 ]; then
        echo "IP identification $id follows $previous"
        status=1
        break
    fi
    seen_ids[$id]=1
    previous=$id
done
echo "tshark: ${#ip_ids[@]} frames from the program, IP identifications ${ip_ids[0]:-none} to ${previous:-none}"
[ "${#ip_ids[@]}" -ge 10 ] || { echo "too few frames from the program"; status=1; }
exit "$status"
