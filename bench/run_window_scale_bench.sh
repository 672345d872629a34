#!/usr/bin/env bash
# The whole program at scale: lanseeker (offscreen, no display needed) in one private network
# namespace, 100,000 simulated devices in the other, answering every Discover it sends. Waits until
# every device has its row (one "New device" log line each), then reports the rows, the time they
# took, and the program's peak and current resident memory. The rows are counted from the log,
# which drops lines while a burst of replies outpaces its sender (each drop count is logged and
# summed here); a missing "New device" line would show as a shortfall. Needs root.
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
started=$(date +%s.%N)
netns_background ip netns exec "$NS_DRV" env XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    "$build/bin/lanseeker" >"$work/app.log" 2>&1
app=${NETNS_PIDS[-1]}

listed=0
for ((i = 0; i < 1200; i++)); do
    listed=$(grep -c "New device MAC is" "$work/log.txt" || true)
    [ "$listed" -ge "$devices" ] && break
    kill -0 "$app" 2>/dev/null || { echo "lanseeker ended early"; cat "$work/app.log"; exit 1; }
    sleep 0.1
done
filled=$(date +%s.%N)
# A few more ticks and Discovers, with every device answering each one, before the figures.
sleep 10
status=/proc/$app/status
peak_kb=$(awk '/^VmHWM/ {print $2}' "$status")
now_kb=$(awk '/^VmRSS/ {print $2}' "$status")
answers=$(grep -c "request Discover from" "$work/devsim.log" || true)
log_drops=$(sed -n 's/.*log queue full ([0-9]* bytes), \([0-9]*\) lines dropped\./\1/p' "$work/log.txt" |
    awk '{sum += $1} END {print sum + 0}')
printf 'devices %d, rows %d, listed after %.1f s, Discovers answered %d\n' \
    "$devices" "$listed" "$(echo "$filled - $started" | bc)" "$answers"
printf 'log lines dropped under load %d\n' "$log_drops"
printf 'peak RSS %d MiB (%d MB), RSS now %d MiB, %.0f bytes per device at the peak\n' \
    $((peak_kb / 1024)) $((peak_kb * 1024 / 1000000)) $((now_kb / 1024)) "$(echo "$peak_kb * 1024 / $devices" | bc)"
[ "$listed" -ge "$devices" ] || { echo "not every device was listed"; exit 1; }
