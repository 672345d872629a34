#!/usr/bin/env bash
# End-to-end: lanseeker-cli discover against 1,000 simulated devices (JSON checked against its
# schema, the export's CSV bytes), its exit codes and messages, and a user without capture rights.
set -euo pipefail
build=${1:?usage: test_cli_discover.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
schema=$here/../data/cli/discover.schema.json
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_discover
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup
cli_start_devsim /dev/null --count 1000 --quiet

cli json discover --wait 2 --format json
expect_rc json 0
python3 - "$schema" "$work/json.out" "$VETH_DRV" <<'PY' || fail "discover --format json"
import json, sys, jsonschema
schema, devices = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
jsonschema.validate(devices, schema)
macs = {d["mac"] for d in devices}
assert len(devices) == 1000 and len(macs) == 1000, f"{len(devices)} devices, {len(macs)} MACs"
assert all(d["interface"] == sys.argv[3] for d in devices), "interface"
assert devices[0]["model"] == "SIM-1" and devices[0]["name"] == "Simulated device 1", devices[0]
print("json: 1000 devices, schema valid")
PY

cli csv discover --wait 2 --format csv
expect_rc csv 0
python3 - "$work/csv.out" <<'PY' || fail "discover --format csv"
import sys
data = open(sys.argv[1], "rb").read()
lines = data.split(b"\r\n")
assert data.endswith(b"\r\n") and lines[-1] == b"", "every line ends with CR LF"
assert lines[0] == b'ID,"IP","MAC","MODEL","ROOM","FIRMWARE"', lines[0]
assert b"\n" not in data.replace(b"\r\n", b""), "bare LF"
assert len(lines) - 2 == 1000, len(lines)
assert lines[1].startswith(b'1,"198.18.1.1","025E00000001","SIM-1",'), lines[1]
print("csv: header and 1000 lines")
PY

cli table discover --wait 1
expect_rc table 0
expect_text table out "Mac Address"
[ "$(wc -l <"$work/table.out")" -eq 1001 ] || fail "table: $(wc -l <"$work/table.out") lines"

# Exit codes: name, expected code, text on standard error, arguments.
while IFS='|' read -r name code text args; do
    # shellcheck disable=SC2086
    cli "$name" $args
    expect_rc "$name" "$code"
    expect_text "$name" err "$text"
done <<'CASES'
no_adapter|3|no adapter named nosuch0|discover --interface nosuch0
bad_wait|2|--wait|discover --wait 0
bad_format|2|--format|discover --format xml
no_command|2|subcommand is required|
bad_mac|2|is not a MAC address|info 02:5E:00:00:00
unknown_device|1|did not answer the Discover|info 02:5E:00:00:FF:FF --wait 0.5
reset_without_yes|2|add --yes|reset 025E00000001 --user admin
password_option|2|--password|set 025E00000001 --dhcp --user admin --password secret
no_password|2|no password: give --password-file|set 025E00000001 --dhcp --user admin --wait 0.5
address_options|2|--dhcp, or --ip, --gateway and --mask|set 025E00000001 --ip 198.18.9.9 --user admin
dhcp_and_ip|2|excludes|set 025E00000001 --dhcp --ip 198.18.9.9 --user admin
CASES
[ "$(record_count '"request":"Update')" -eq 0 ] || fail "a refused command sent an UpdateConfig"

# Without capture rights: an ordinary user gets the command that grants them, and exit code 3.
nobody_bin=$(mktemp -d)
chmod 755 "$nobody_bin"
cp "$bin/lanseeker-cli" "$nobody_bin/"
RC=0
ip netns exec "$NS_DRV" setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all \
    "$nobody_bin/lanseeker-cli" discover --wait 0.5 >"$work/rights.out" 2>"$work/rights.err" || RC=$?
rm -rf "$nobody_bin"
expect_rc rights 3
expect_text rights err "As root, run: setcap cap_net_raw+ep $nobody_bin/lanseeker-cli"

cli_finish
