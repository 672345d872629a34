#!/usr/bin/env bash
# Runs bench_capture against 10,000 simulated devices: the simulator in one private network
# namespace, the benchmark (pinned to one core) in the other. Usage: run_capture_bench.sh [BUILD-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
# shellcheck source=../tests/e2e/netns_lib.sh
source "$root/tests/e2e/netns_lib.sh"
netns_require run_capture_bench
log=$(mktemp)
netns_on_exit 'rm -f "$log"'
netns_setup
netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" --count 10000 --quiet >"$log" 2>&1
netns_wait_for_text "devices on" 10 "$log" || { cat "$log"; exit 1; }
netns_foreground ip netns exec "$NS_DRV" taskset -c 0 "$build/bin/bench_capture" "$@"
echo "--- simulator"
cat "$log"
