#!/usr/bin/env bash
# End-to-end: lanseeker-cli watch --textfile against simulated devices, read by a real
# node_exporter and scraped by a real Prometheus, all inside the driver's namespace on its own
# loopback. Eight devices of one model: one runs other firmware, two answer from one address, one
# sits outside the adapter's subnet. The Prometheus HTTP API must show every device up, then the
# one stopped mid-test down, and the address conflict; the watch reports the health events.
set -euo pipefail
build=${1:?usage: test_cli_watch_prometheus.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

for tool in prometheus prometheus-node-exporter promtool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps test installs it)"; exit 77; }
done
netns_require test_cli_watch_prometheus
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup
mkdir "$work/textfiles" "$work/tsdb"
NETNS_FAIL_FILES=("$work/watch.out" "$work/watch.err" "$work/node_exporter.log" "$work/prometheus.log")

# devices_ini FILE WITH-DEVICE-3
devices_ini() {
    local n ip firmware
    for n in 1 2 3 4 5 6 7 8; do
        [ "$n" = 3 ] && [ "$2" = no ] && continue
        ip=198.18.30.$n firmware=113.30.10.114
        [ "$n" = 5 ] && firmware=113.30.10.200
        [ "$n" = 6 ] || [ "$n" = 7 ] && ip=198.18.30.50
        [ "$n" = 8 ] && ip=198.20.0.8
        printf '[device.%s]\nmac = 02:5E:00:00:30:0%s\nip = %s\nmodel = SIM-A\nfirmware = %s\n' "$n" "$n" "$ip" "$firmware"
    done >"$1"
}
devices_ini "$work/all.ini" yes
devices_ini "$work/without3.ini" no

cli_start_devsim "$work/all.ini"
# A file that cannot be written at the start ends the watch at once, before any round.
cli missing-folder watch --rounds 1 --textfile "$work/missing/lanseeker.prom"
expect_rc missing-folder 1
expect_text missing-folder err "cannot create a temporary file in $work/missing/"
textfile=$work/textfiles/lanseeker.prom
netns_background ip netns exec "$NS_DRV" "$bin/lanseeker-cli" watch --interval 0.5 --missed 3 --format json \
    --textfile "$textfile" >"$work/watch.out" 2>"$work/watch.err"
watch_pid=${NETNS_PIDS[-1]}
netns_background ip netns exec "$NS_DRV" prometheus-node-exporter --web.listen-address=127.0.0.1:9100 \
    --collector.disable-defaults --collector.textfile --collector.textfile.directory="$work/textfiles" \
    >"$work/node_exporter.log" 2>&1
cat >"$work/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $source_dir/prometheus/lanseeker.rules.yml
scrape_configs:
  - job_name: node
    static_configs:
      - targets: ['127.0.0.1:9100']
YAML
netns_background ip netns exec "$NS_DRV" prometheus --config.file="$work/prometheus.yml" \
    --storage.tsdb.path="$work/tsdb" --web.listen-address=127.0.0.1:9090 >"$work/prometheus.log" 2>&1

netns_wait_for_count '"event":"appeared"' 8 15 "$work/watch.out" || netns_fail "not every device appeared"
promtool check metrics <"$textfile" >"$work/promtool.txt" 2>&1 || netns_fail "promtool check metrics: $(cat "$work/promtool.txt")"
[ -z "$(ls -A "$work/textfiles" | grep -v '^lanseeker.prom$')" ] || netns_fail "temporary files left: $(ls -A "$work/textfiles")"

# query_until SECONDS PYTHON-CHECK QUERY: asks Prometheus for QUERY until the check, given the
# result vector as `result`, holds; prints the last result.
query_until() {
    ip netns exec "$NS_DRV" python3 - "$@" <<'PY'
import json, sys, time, urllib.parse, urllib.request
seconds, check, query = float(sys.argv[1]), sys.argv[2], sys.argv[3]
end, result = time.time() + seconds, None
while time.time() < end:
    try:
        url = "http://127.0.0.1:9090/api/v1/query?" + urllib.parse.urlencode({"query": query})
        result = json.load(urllib.request.urlopen(url, timeout=2))["data"]["result"]
        if eval(check):
            print(json.dumps(result, sort_keys=True))
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.5)
print("last result:", json.dumps(result, sort_keys=True))
sys.exit(1)
PY
}

up_of='{r["metric"]["mac"]: r["value"][1] for r in result}'
all_up="$up_of == {'025E0000300%d' % n: '1' for n in range(1, 9)}"
query_until 60 "$all_up" 'lanseeker_device_up' >"$work/up.json" || netns_fail "not every device up: $(cat "$work/up.json")"
echo "scraped: $(head -c 400 "$work/up.json")"
query_until 20 'len(result) == 1 and result[0]["value"][1] == "2"' 'lanseeker_ip_conflict{ip="198.18.30.50"}' \
    >"$work/conflict.json" || netns_fail "no conflict at 198.18.30.50: $(cat "$work/conflict.json")"
echo "scraped: $(cat "$work/conflict.json")"
query_until 20 '[r["metric"]["mac"] for r in result] == ["025E00003005"]' 'lanseeker_firmware_drift == 1' \
    >"$work/drift.json" || netns_fail "no drift of device 5: $(cat "$work/drift.json")"
query_until 20 '[r["metric"]["mac"] for r in result] == ["025E00003008"]' 'lanseeker_subnet_mismatch == 1' \
    >"$work/mismatch.json" || netns_fail "no subnet mismatch of device 8: $(cat "$work/mismatch.json")"

# Device 3 stops answering.
cli_stop_devsim
cli_start_devsim "$work/without3.ini"
down="$up_of == dict({'025E0000300%d' % n: '1' for n in range(1, 9)}, **{'025E00003003': '0'})"
query_until 60 "$down" 'lanseeker_device_up' >"$work/down.json" || netns_fail "device 3 not down: $(cat "$work/down.json")"
echo "scraped after device 3 stopped: $(grep -o '{[^{}]*025E00003003[^{}]*}[^]]*]' "$work/down.json" | head -1)"
query_until 20 'len(result) == 1 and result[0]["value"][1] == "1"' 'lanseeker_devices{state="silent"}' \
    >"$work/silent.json" || netns_fail "silent count: $(cat "$work/silent.json")"

# The shipped rules loaded into this Prometheus.
ip netns exec "$NS_DRV" python3 - >"$work/rules.txt" <<'PY' || netns_fail "rules: $(cat "$work/rules.txt")"
import json, urllib.request
groups = json.load(urllib.request.urlopen("http://127.0.0.1:9090/api/v1/rules", timeout=2))["data"]["groups"]
rules = {r["name"]: r["health"] for g in groups for r in g["rules"]}
print(rules)
assert rules == {"LanSeekerDeviceSilent": "ok", "LanSeekerIpConflict": "ok", "LanSeekerFirmwareDrift": "ok"}, rules
PY

netns_stop "$watch_pid"
python3 - "$work/watch.out" <<'PY' || fail "watch events"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
def about(e):
    return e["device"]["mac"] if "device" in e else e["ip"]
seen = {(e["event"], about(e)) for e in events}
for expected in [("conflict", "198.18.30.50"), ("firmware-drift", "025E00003005"),
                 ("subnet-mismatch", "025E00003008"), ("silent", "025E00003003")]:
    assert expected in seen, (expected, sorted(seen))
conflict = next(e for e in events if e["event"] == "conflict")
assert conflict["macs"] == ["025E00003006", "025E00003007"], conflict
drift = next(e for e in events if e["event"] == "firmware-drift")
assert drift["common_firmware"] == "113.30.10.114", drift
mismatch = next(e for e in events if e["event"] == "subnet-mismatch")
assert mismatch["adapter"] == "198.18.0.1/15", mismatch
print("watch: " + ", ".join(sorted("%s %s" % s for s in seen if s[0] != "appeared")))
PY
cli_finish
