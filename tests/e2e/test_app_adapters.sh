#!/usr/bin/env bash
# End-to-end: the real lanseeker (offscreen) in a namespace with four adapters: two with simulated
# devices behind them, one that is down and one that is up without an IPv4 address. Every usable
# adapter sends the Discover from its own address and MAC, the devices behind both are listed,
# the two others get nothing, the Discover timer finds devices that start answering only after
# start-up, and successive Discovers alternate between the envelope without and with the IV prefix.
set -euo pipefail
build=${1:?usage: test_app_adapters.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"

netns_require test_app_adapters
command -v tshark >/dev/null || { echo "test_app_adapters: tshark is missing (scripts/deps installs it)"; exit 1; }
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
mkdir -m 700 "$work/run" "$work/tmp"

NETNS_FAIL_FILES=("$work/log.txt" "$work/app.log" "$work/devsim_a.log" "$work/devsim_b.log")

tag=$(netns_tag)
ns_app="e2exapp-$tag"
ns_a="e2exsa-$tag"
ns_b="e2exsb-$tag"
ns_watch="e2exwat-$tag"
for ns in "$ns_app" "$ns_a" "$ns_b" "$ns_watch"; do
    netns_add "$ns"
done
# Interface names live inside the namespaces, so they need no tag. The adapters' MACs are fixed so
# that the frames on the wire can be checked against literal values.
netns_link "$ns_app" lsA 198.18.10.1/24 "$ns_a" simA 198.18.10.2/24
netns_link "$ns_app" lsB 198.18.20.1/24 "$ns_b" simB 198.18.20.2/24
netns_link "$ns_app" lsDown 198.18.30.1/24 "$ns_watch" watchDown -
netns_link "$ns_app" lsBare - "$ns_watch" watchBare -
ip -n "$ns_app" link set lsA address 02:e2:e0:00:00:0a
ip -n "$ns_app" link set lsB address 02:e2:e0:00:00:0b
ip -n "$ns_app" link set lsDown address 02:e2:e0:00:00:0c
ip -n "$ns_app" link set lsBare address 02:e2:e0:00:00:0d
ip -n "$ns_app" link set lsDown down

# The wire behind every adapter, seen from the far end.
capture() {
    netns_background ip netns exec "$1" tcpdump -i "$2" --immediate-mode -U -s 0 -w "$work/$2.pcap" 2>"$work/$2.tcpdump"
    CAPTURE_PIDS+=("${NETNS_PIDS[-1]}")
}
CAPTURE_PIDS=()
capture "$ns_a" simA
capture "$ns_b" simB
capture "$ns_watch" watchDown
capture "$ns_watch" watchBare
for wire in simA simB watchDown watchBare; do
    netns_wait_for_text "listening on" 10 "$work/$wire.tcpdump" || netns_fail "tcpdump on $wire did not start"
done

cat >"$work/devices_a.ini" <<'INI'
[device.1]
mac = 02:5E:00:00:3A:01
ip = 198.18.10.11
envelope = iv

[device.2]
mac = 02:5E:00:00:3A:02
ip = 198.18.10.12
envelope = plain
INI
cat >"$work/devices_b.ini" <<'INI'
[device.1]
mac = 02:5E:00:00:3B:01
ip = 198.18.20.11
envelope = plain

[device.2]
mac = 02:5E:00:00:3B:02
ip = 198.18.20.12
envelope = iv
INI
macs_a=(025E00003A01 025E00003A02)
macs_b=(025E00003B01 025E00003B02)

netns_background ip netns exec "$ns_a" "$bin/lanseeker-devsim" --interface simA --scenario "$work/devices_a.ini" \
    >"$work/devsim_a.log" 2>&1
netns_wait_for_text "devices on" 10 "$work/devsim_a.log" || netns_fail "simulator A did not start"
netns_background ip netns exec "$ns_app" "$bin/lanseeker-logview" >"$work/log.txt" 2>&1
started=$(date +%s.%N)
netns_background ip netns exec "$ns_app" env XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen \
    "$bin/lanseeker" >"$work/app.log" 2>&1

netns_wait_for_text "Init successs." 15 "$work/log.txt" || netns_fail "no 'Init successs.' in the log"
# The first Discover has left on both adapters; only now do the devices behind B start answering.
netns_wait_for_count "CMacProtoControl::Send: send succeeded." 2 10 "$work/log.txt" || netns_fail "no Discover left on two adapters"
netns_background ip netns exec "$ns_b" "$bin/lanseeker-devsim" --interface simB --scenario "$work/devices_b.ini" \
    >"$work/devsim_b.log" 2>&1
netns_wait_for_text "devices on" 10 "$work/devsim_b.log" || netns_fail "simulator B did not start"

for mac in "${macs_a[@]}"; do
    netns_wait_for_text "New device MAC is $mac." 5 "$work/log.txt" || netns_fail "device $mac behind adapter A never listed"
done
for mac in "${macs_b[@]}"; do
    netns_wait_for_text "New device MAC is $mac." 9 "$work/log.txt" \
        || netns_fail "device $mac behind adapter B, answering only after start-up, never listed"
done
echo "ok: devices behind both adapters listed, those behind B after they started answering late"

# The log names the two adapters that are taken and skips the two others.
for adapter in "lsA, IP=198.18.10.1" "lsB, IP=198.18.20.1"; do
    grep -q "CMacProtoControl::Init: Adding Adapter Name=$adapter" "$work/log.txt" || netns_fail "adapter $adapter not added"
done
for adapter in lsDown lsBare; do
    grep -q "CMacProtoControl::Init: Find Adapter Name=$adapter, IP=0.0.0.0," "$work/log.txt" \
        || netns_fail "adapter $adapter not listed as without address"
    ! grep -q "Adding Adapter Name=$adapter," "$work/log.txt" || netns_fail "adapter $adapter was added"
done
echo "ok: the adapter that is down and the one without IPv4 were not taken"

for pid in "${CAPTURE_PIDS[@]}"; do
    netns_stop "$pid"
done
awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "checked %.1f s after start-up\n", b - a }'

# Every Discover on wire $1: "source MAC, source IP, source port, destination MAC, envelope", one
# line each in the order sent; the envelope is "iv" when the body begins with the IV prefix.
discovers_on() {
    tshark -r "$work/$1.pcap" -Y 'ip.dst == 238.8.8.1 && udp.dstport == 8500' \
        -T fields -E separator=' ' -e eth.src -e ip.src -e udp.srcport -e eth.dst -e udp.payload 2>/dev/null |
        while read -r src ip port dst payload; do
            payload=${payload//:/}
            # 10 header bytes, then "lsek2718" for the envelope with the IV prefix.
            [ "${payload:20:16}" = 6c73656b32373138 ] && envelope=iv || envelope=plain
            echo "$src $ip $port $dst $envelope"
        done
}
for wire in simA:02:e2:e0:00:00:0a:198.18.10.1 simB:02:e2:e0:00:00:0b:198.18.20.1; do
    name=${wire%%:*}
    rest=${wire#*:}
    mac=${rest%:*}
    ip=${rest##*:}
    mapfile -t seen < <(discovers_on "$name")
    [ "${#seen[@]}" -ge 2 ] || netns_fail "$name: ${#seen[@]} Discovers on the wire, expected at least 2"
    for ((i = 0; i < ${#seen[@]}; i++)); do
        ((i % 2 == 0)) && envelope=plain || envelope=iv
        [ "${seen[i]}" = "$mac $ip 8505 01:00:5e:08:08:01 $envelope" ] \
            || netns_fail "$name: Discover $((i + 1)) is '${seen[i]}', expected '$mac $ip 8505 01:00:5e:08:08:01 $envelope'"
    done
    echo "ok: $name: ${#seen[@]} Discovers from $mac $ip, envelopes alternating from the one without IV"
done
for wire in watchDown watchBare; do
    frames=$(tshark -r "$work/$wire.pcap" 2>/dev/null | wc -l)
    [ "$frames" -eq 0 ] || netns_fail "$wire: $frames frames reached the adapter that must get nothing"
done
echo "ok: no frame on the adapter that is down nor on the one without IPv4"
