#!/usr/bin/env bash
# Runs "lanseeker-cli discover" against 10,000 simulated devices: the simulator in one private
# network namespace, the command line in the other. Checks that every device is printed, that the
# whole run takes at most the wait plus 0.3 s, and that its peak memory stays within 60 MB.
# Usage: run_cli_discover_bench.sh [BUILD-DIR] [WAIT-SECONDS] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
wait_s=${2:-3}
runs=${3:-3}
devices=10000
NETNS_PREFIX=clibench
# shellcheck source=../tests/e2e/netns_lib.sh
source "$root/tests/e2e/netns_lib.sh"
netns_require run_cli_discover_bench
log=$(mktemp)
netns_on_exit 'rm -f "$log"'
netns_setup
netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" --count "$devices" --quiet >"$log" 2>&1
netns_wait_for_text "devices on" 10 "$log" || { cat "$log"; exit 1; }

status=0
python3 - "$NS_DRV" "$build/bin/lanseeker-cli" "$wait_s" "$runs" "$devices" <<'PY' || status=1
import json, resource, subprocess, sys, time
ns, cli, wait_s, runs, devices = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
ok = True
for run in range(1, runs + 1):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.monotonic()
    done = subprocess.run(["ip", "netns", "exec", ns, cli, "discover", "--wait", str(wait_s), "--format", "json"],
                          capture_output=True, check=True)
    elapsed = time.monotonic() - start
    # The largest child so far; the command line is the largest of them.
    peak_mb = max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss) / 1024
    printed = len({d["mac"] for d in json.loads(done.stdout)})
    verdict = printed == devices and elapsed <= wait_s + 0.3 and peak_mb <= 60
    ok = ok and verdict
    print(f"run {run}: {printed} of {devices} devices printed, {elapsed:.3f} s total "
          f"(wait {wait_s:g} s, limit {wait_s + 0.3:g} s), peak RSS {peak_mb:.1f} MB (limit 60 MB): "
          f"{'PASS' if verdict else 'FAIL'}")
sys.exit(0 if ok else 1)
PY
echo "--- simulator"
tail -3 "$log"
exit "$status"
