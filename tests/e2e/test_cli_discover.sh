#!/usr/bin/env bash
# End-to-end: lanseeker-cli discover against 1,000 simulated devices (JSON checked against its
# schema, the export's CSV bytes), its exit codes and messages, a user without capture rights, and
# the workbook read back cell for cell against the CSV of devices with texts spreadsheets mangle.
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
# A refusal with 2 comes before the Discover.
while IFS='|' read -r name code text args; do
    discovers=$(record_count '"request":"Discover"')
    # shellcheck disable=SC2086
    cli "$name" $args
    expect_rc "$name" "$code"
    expect_text "$name" err "$text"
    if [ "$code" -eq 2 ] && [ "$(record_count '"request":"Discover"')" -ne "$discovers" ]; then
        fail "$name: a Discover went out before the refusal"
    fi
done <<'CASES'
no_adapter|3|no adapter named nosuch0|discover --interface nosuch0
bad_wait|2|--wait|discover --wait 0
bad_format|2|--format|discover --format xml
xlsx_without_output|2|give --output FILE|discover --format xlsx
output_for_text|2|--output is for --format xlsx|discover --format csv --output devices.csv
unwritable_output|1|cannot write /nonexistent/devices.xlsx|discover --wait 0.5 --format xlsx --output /nonexistent/devices.xlsx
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

# The workbook: every cell the text the CSV of the same devices holds, stored as text; rooms and
# firmware a spreadsheet would read as numbers, dates or formulas, long and non-ASCII models (one
# of 120 characters, beyond the 64 units of the wire record's field and within the 127 of the
# simulator's ini values, is written whole).
cli_stop_devsim
cat >"$work/mangled.ini" <<'INI'
[device.1]
mac = 02:5E:00:00:60:01
ip = 198.18.60.1
model = BERYL INDOOR PANEL 10, "Pro"
device_id = 0101
firmware = 2024-01-05
[device.2]
mac = 02:5E:00:00:60:02
ip = 198.18.60.2
model = Türsprechstelle Außen 5 mit Kamera
device_id = 0007
firmware = 00012
[device.3]
mac = 02:5E:00:00:60:03
ip = 198.18.60.3
model = ASTER
device_id = 1E5
firmware = 1.10
[device.4]
mac = 02:5E:00:00:60:04
ip = 198.18.60.4
model = -CORAL
device_id = =1+1
firmware = @SUM(A1)
[device.5]
mac = 02:5E:00:00:60:05
ip = 198.18.60.5
model = EMPTY ROOM
device_id =
[generate]
count = 20
mac = 02:5E:00:00:61:01
ip = 198.18.61.1
INI
long_model="BERYL $(printf 'X%.0s' $(seq 108)) END 1"
printf '[device.6]\nmac = 02:5E:00:00:60:06\nip = 198.18.60.6\nmodel = %s\n' "$long_model" >>"$work/mangled.ini"
cli_start_devsim "$work/mangled.ini" --quiet
cli mangled_csv discover --wait 1 --format csv
expect_rc mangled_csv 0
grep -qF "\"$long_model\"" "$work/mangled_csv.out" || fail "csv: the 120-character model is not written whole"
cli mangled_json discover --wait 1 --format json
expect_rc mangled_json 0
python3 - "$work/mangled_json.out" "$long_model" <<'PY' || fail "json: the 120-character model is not written whole"
import json, sys
models = {d["mac"]: d["model"] for d in json.load(open(sys.argv[1]))}
assert len(sys.argv[2]) == 120 and models["025E00006006"] == sys.argv[2], models.get("025E00006006")
PY
cli mangled_xlsx discover --wait 1 --format XLSX --output "$work/devices.xlsx"
expect_rc mangled_xlsx 0
[ -s "$work/mangled_xlsx.out" ] && fail "xlsx: something went to standard output"
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3 # the distribution's, with its python3-openpyxl
if ! "$python" -c 'import openpyxl' 2>/dev/null; then
    echo "SKIPPED: the workbook was not read back: python3-openpyxl is missing"
else
    "$python" - "$work/mangled_csv.out" "$work/devices.xlsx" <<'PY' || fail "xlsx cells differ from the CSV's"
import csv, sys, openpyxl
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    texts = list(csv.reader(f))
# The CSV puts ' before a text a spreadsheet would take for a formula; a text cell needs none.
unguard = lambda t: t[1:] if t[:1] == "'" and t[1:2] in ("=", "+", "-", "@", "\t", "\r") else t
texts = [[unguard(t) for t in row] for row in texts]
sheet = openpyxl.load_workbook(sys.argv[2]).active
cells = [list(row) for row in sheet.iter_rows()]
# An empty text leaves its cell empty, which no reader can take for a number.
kinds = {(c.coordinate, c.data_type) for row in cells for c in row if c.value is not None and c.data_type != "s"}
assert not kinds, f"cells not stored as text: {sorted(kinds)}"
book = [["" if c.value is None else c.value for c in row] for row in cells]
assert len(texts) == 27 and len(book) == len(texts), f"{len(book)} rows in the workbook, {len(texts)} in the CSV"
assert book[0] == texts[0], (book[0], texts[0])
numbers = [str(n) for n in range(1, len(texts))]
assert [r[0] for r in book[1:]] == numbers == [r[0] for r in texts[1:]], "ID column"
# Discovery order may differ between the two runs; the rows are compared by MAC.
by_mac = lambda rows: sorted((r[1:] for r in rows[1:]), key=lambda r: r[1])
for want, got in zip(by_mac(texts), by_mac(book)):
    assert want == got, f"CSV {want} != workbook {got}"
rooms = {r[2]: r[4] for r in book[1:]}
assert rooms["025E00006001"] == "0101" and rooms["025E00006003"] == "1E5" and rooms["025E00006004"] == "=1+1", rooms
print(f"xlsx: {len(book)} rows, every cell the CSV's text")
PY
fi

cli_finish

