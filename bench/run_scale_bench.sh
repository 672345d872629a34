#!/usr/bin/env bash
# Runs the live capture benchmark against 100,000 simulated devices answering one Discover: the
# simulator in one private network namespace, bench_capture in the other. Needs root.
# Usage: run_scale_bench.sh [BUILD-DIR] [benchmark options]   (LANSEEKER_BENCH_DEVICES sets the
# device count, LANSEEKER_BENCH_RATE the answers per second)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
# shellcheck source=../tests/e2e/netns_lib.sh
source "$root/tests/e2e/netns_lib.sh"
netns_require run_scale_bench
devices=${LANSEEKER_BENCH_DEVICES:-100000}
# Answers per second: 200,000 is about 1 GbE line rate for them; 0 sends them back to back.
rate=${LANSEEKER_BENCH_RATE:-200000}
log=$(mktemp)
netns_on_exit 'rm -f "$log"'
NETNS_PREFIX=${NETNS_PREFIX:-hostile-scale-}
netns_setup
netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" --count "$devices" --rate "$rate" --quiet >"$log" 2>&1
netns_wait_for_text "devices on" 60 "$log" || { cat "$log"; exit 1; }
LANSEEKER_BENCH_DEVICES=$devices ip netns exec "$NS_DRV" "$build/bin/bench_capture" \
    --benchmark_filter=Live --benchmark_min_time=1 "$@"
echo "--- simulator"
cat "$log"
