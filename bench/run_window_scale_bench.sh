#!/usr/bin/env bash
# The whole program at scale: lanseeker (offscreen, no display needed) in one private network
# namespace, 100,000 simulated devices in the other, answering every Discover it sends. Waits until
# every device has its row, then reports the time from the first Discover on the wire (its capture
# timestamp) to the online count reaching every device (which the program prints with a timestamp
# when LANSEEKER_PRINT_ONLINE_COUNT is set), the pcap drops, and the program's peak and current
# resident memory. The rows are not counted from the log's "New device" lines: the log drops lines
# by design while a burst of answers outpaces its sender; those lines and the drops are reported
# beside. Needs root.
# Usage: run_window_scale_bench.sh [BUILD-DIR]   (LANSEEKER_BENCH_DEVICES sets the device count,
# LANSEEKER_BENCH_RATE the answers per second)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# shellcheck source=../tests/e2e/netns_lib.sh
source "$root/tests/e2e/netns_lib.sh"
netns_require run_window_scale_bench
devices=${LANSEEKER_BENCH_DEVICES:-100000}
# Answers per second: 200,000 is about 1 GbE line rate for them; 0 sends them back to back.
rate=${LANSEEKER_BENCH_RATE:-200000}
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
mkdir -m 700 "$work/run"
NETNS_PREFIX=${NETNS_PREFIX:-window-scale-}
netns_setup

netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" --count "$devices" \
    --rate "$rate" --quiet >"$work/devsim.log" 2>&1
netns_wait_for_text "devices on" 60 "$work/devsim.log" || { cat "$work/devsim.log"; exit 1; }
netns_background ip netns exec "$NS_DRV" "$build/bin/lanseeker-logview" >"$work/log.txt" 2>&1
sleep 0.5
# The first Discover's timestamp, taken on the simulator's side of the pair.
netns_background ip netns exec "$NS_SIM" tcpdump -i "$VETH_SIM" -n -tt -l -c 1 'udp dst port 8500' \
    >"$work/first_discover.txt" 2>"$work/tcpdump.log"
netns_wait_for_text "listening on" 10 "$work/tcpdump.log" || { cat "$work/tcpdump.log"; exit 1; }
netns_background ip netns exec "$NS_DRV" env XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    LANSEEKER_PRINT_ONLINE_COUNT=1 "$build/bin/lanseeker" >"$work/app.log" 2>&1
app=${NETNS_PIDS[-1]}

# The timestamp of the first online count of at least $devices (empty while there is none).
listed_at() {
    awk -v want="$devices" '$1 == "online" && $3 >= want {print $5; exit}' "$work/app.log"
}
filled=
for ((i = 0; i < 1200; i++)); do
    filled=$(listed_at)
    [ -n "$filled" ] && break
    kill -0 "$app" 2>/dev/null || { echo "lanseeker ended early"; cat "$work/app.log"; exit 1; }
    sleep 0.1
done
listed=$(awk '$1 == "online" {n = $3} END {print n + 0}' "$work/app.log")
# The program reports no pcap drops of its own; every device listed before a second Discover was
# answered means none of the first burst's answers was lost.
answered_by_then=$(grep -c "request Discover from" "$work/devsim.log" || true)
discover=$(awk 'NR == 1 {print $1}' "$work/first_discover.txt")
# A few more ticks and Discovers, with every device answering each one, before the figures.
sleep 10
status=/proc/$app/status
peak_kb=$(awk '/^VmHWM/ {print $2}' "$status")
now_kb=$(awk '/^VmRSS/ {print $2}' "$status")
answers=$(grep -c "request Discover from" "$work/devsim.log" || true)
new_lines=$(grep -c "New device MAC is" "$work/log.txt" || true)
log_drops=$(sed -n 's/.*log queue full ([0-9]* bytes), \([0-9]*\) lines dropped\./\1/p' "$work/log.txt" |
    awk '{sum += $1} END {print sum + 0}')
[ -n "$filled" ] || { echo "devices $devices, rows $listed: not every device was listed"; exit 1; }
# The simulator builds all its answers before the first leaves (real devices answer at once):
# the listing time less that is the program's own share.
built_ms=$(sed -n 's/^request Discover from .*built in \([0-9.]*\) ms.*/\1/p' "$work/devsim.log" | head -n 1)
printf 'devices %d, listed %.2f s after the first Discover, with %d Discover(s) answered by then, %d in all\n' \
    "$devices" "$(echo "$filled - $discover" | bc)" "$answered_by_then" "$answers"
printf 'the simulator built its answers in %.2f s before sending them: listed %.2f s after its first answer left\n' \
    "$(echo "${built_ms:-0} / 1000" | bc -l)" "$(echo "$filled - $discover - ${built_ms:-0} / 1000" | bc -l)"
printf '"New device" log lines %d, log lines dropped under load %d\n' "$new_lines" "$log_drops"
printf 'peak RSS %d MiB (%d MB), RSS now %d MiB, %.0f bytes per device at the peak\n' \
    $((peak_kb / 1024)) $((peak_kb * 1024 / 1000000)) $((now_kb / 1024)) "$(echo "$peak_kb * 1024 / $devices" | bc)"
