#!/usr/bin/env bash
# Runs bench_capture against 10,000 simulated devices: the simulator in one private network
# namespace, the benchmark (pinned to one core) in the other. Usage: run_capture_bench.sh [BUILD-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
# shellcheck source=../tests/e2e/netns_lib.sh
source "$root/tests/e2e/netns_lib.sh"
[ "$(id -u)" = 0 ] || { echo "run_capture_bench: needs root for network namespaces"; exit 1; }
log=$(mktemp)
trap 'netns_cleanup; rm -f "$log"' EXIT
netns_setup
netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" --count 10000 --quiet >"$log" 2>&1
netns_wait_for_text "devices on" 10 "$log" || { cat "$log"; exit 1; }
ip netns exec "$NS_DRV" taskset -c 0 "$build/bin/bench_capture" "$@"
echo "--- simulator"
cat "$log"
