#!/usr/bin/env bash
# End-to-end: what lanseeker-cli refuses before anything is sent (values, addresses, logins,
# options), batch files as spreadsheets write them, columns left out keeping the device's values,
# the read-back that skips a device already set, --max-failures, JSON results per device,
# --expect, write errors on standard output and device texts with control characters; every
# claim checked on the simulator's record.
set -euo pipefail
build=${1:?usage: test_cli_checks.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_checks
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup
esc=$(printf '\033')
cat >"$work/devices.ini" <<INI
[device.1]
mac = 02:5E:00:00:50:01
ip = 198.18.50.1
dns1 = 198.18.0.53
dns2 = 198.18.0.54
[device.2]
mac = 02:5E:00:00:50:02
ip = 198.18.50.2
model = ${esc}[31mRED${esc}[0m
[device.3]
; refuses every login
mac = 02:5E:00:00:50:03
ip = 198.18.50.3
auth_reply = refuse
[generate]
count = 5
mac = 02:5E:00:00:51:01
ip = 198.18.51.1
auth_reply = refuse
INI
cli_start_devsim "$work/devices.ini"
printf 'admin\n' >"$work/admin"
printf 'wrong\n' >"$work/wrong"
printf '\n' >"$work/empty"
printf '%064d\n' 0 >"$work/long"
# shellcheck disable=SC2034 # the table of cases below uses it through eval
long_user=$(printf 'u%.0s' $(seq 64))
login=(--user admin --password-file "$work/admin")

# The requests that act on a device; a Discover only looks for them.
device_requests() {
    echo $(($(record_count '"request":"RequestConfig"') + $(record_count '"request":"Authenticate"')
        + $(record_count '"request":"UpdateConfig"') + $(record_count '"request":"RemoteControl"')))
}

# Every refusal exits with 2 and sends no request to a device; "static" ones not even a Discover.
printf 'MAC,IP\n02:5E:00:00:50:01,198.18.52.1\n' >"$work/one.csv"
# shellcheck disable=SC2034 # the table of cases below uses it through eval
s=(025E00005001 --mask 255.255.255.0 "${login[@]}" --wait 0.5)
while IFS='|' read -r name kind text args; do
    discovers=$(record_count '"request":"Discover"')
    before=$(device_requests)
    eval "cli $name $args"
    expect_rc "$name" 2
    expect_text "$name" err "$text"
    [ "$(device_requests)" -eq "$before" ] || fail "$name: a request went to a device"
    if [ "$kind" = static ] && [ "$(record_count '"request":"Discover"')" -ne "$discovers" ]; then
        fail "$name: a Discover went out before the refusal"
    fi
done <<'CASES'
unspecified|static|IP Address 0.0.0.0 is the unspecified address.|set "${s[@]}" --ip 0.0.0.0 --gateway 0.0.0.1
broadcast|static|IP Address 198.18.50.255 is a broadcast address of its subnet.|set "${s[@]}" --ip 198.18.50.255 --gateway 198.18.50.254
network|static|IP Address 198.18.50.0 is the network address of its subnet.|set "${s[@]}" --ip 198.18.50.0 --gateway 198.18.50.254
multicast|static|IP Address 224.0.0.9 is a multicast address.|set "${s[@]}" --ip 224.0.0.9 --gateway 224.0.0.1
loopback|static|IP Address 127.0.0.9 is a loopback address.|set "${s[@]}" --ip 127.0.0.9 --gateway 127.0.0.1
gateway|static|IP Address 198.18.50.9 is the gateway's address.|set "${s[@]}" --ip 198.18.50.9 --gateway 198.18.50.009
taken|found|IP 198.18.050.2 is already used by device 025E00005002.|set "${s[@]}" --ip 198.18.050.2 --gateway 198.18.50.254
empty_user|static|the user name is empty.|set 025E00005001 --dhcp --user "" --password-file "$work/admin"
empty_password|static|the password is empty.|reset 025E00005001 --yes --user admin --password-file "$work/empty"
long_password|static|the password has 64 characters; the device's Authenticate request holds at most 63.|set 025E00005001 --dhcp --user admin --password-file "$work/long"
long_user|static|the user name has 64 characters|reboot 025E00005001 --yes --user "$long_user" --password-file "$work/admin"
no_password|static|no password|batch "$work/one.csv" --user admin
batch_empty_password|static|the password is empty.|batch "$work/one.csv" --user admin --password-file "$work/empty"
reboot_unconfirmed|static|add --yes|reboot 025E00005001 "${login[@]}"
wait_nan|static|--wait: "nan" is not a number of seconds|discover --wait nan
wait_inf|static|--wait: "inf" is not a number of seconds|info 025E00005001 --wait inf
interval_nan|static|--interval: "nan" is not a number of seconds|watch --interval nan --rounds 1
format_number|static|--format: 1 not in {table,json,csv,xlsx}|discover --format 1
mac_double_colon|static|"02::5E:00:00:50:01" is not a MAC address|info 02::5E:00:00:50:01
CASES

# --expect: fewer answers than expected is a failure, with the list still printed.
cli expect_more discover --wait 1 --expect 9
expect_rc expect_more 1
expect_text expect_more err "8 devices answered; 9 were expected."
expect_text expect_more out "025E00005001"
cli expect_met discover --wait 1 --expect 8 --format JSON
expect_rc expect_met 0
[ "$(head -c 1 "$work/expect_met.out")" = "[" ] || fail "expect_met: --format JSON did not print JSON"

# Device texts with control characters are shown escaped in the table and in watch lines.
cli esc_table discover --wait 1
cli esc_watch watch --interval 1 --rounds 1
for name in esc_table esc_watch; do
    grep -q "$esc" "$work/$name.out" && fail "$name: an ESC byte reached the output"
    expect_text "$name" out '\x1b[31mRED\x1b[0m'
done

# A file as a spreadsheet saves it: byte order mark, CR LF, no DNS columns. The device keeps its
# DNS servers; the same file run again finds the device already set and sends nothing.
printf '\xef\xbb\xbfMAC,IP,Gateway,Mask\r\n02:5E:00:00:50:01,198.18.52.1,198.18.52.254,255.255.255.0\r\n' >"$work/bom.csv"
cli bom batch "$work/bom.csv" "${login[@]}" --wait 1
expect_rc bom 0
[ "$(record_count '"request":"UpdateConfig"' '"device":"025E00005001"' 'StaticIP=198.18.52.1' \
    'PrimaryDNS=198.18.0.53' 'SecondaryDNS=198.18.0.54')" -eq 1 ] || fail "bom: the DNS servers were not kept"
expect_text bom out "1 of 1 devices changed."
cli again batch "$work/bom.csv" "${login[@]}" --wait 1
expect_rc again 0
expect_text again out "Already at these settings; nothing changed."
expect_text again out "0 of 1 devices changed, 1 was already set."
[ "$(record_count '"request":"UpdateConfig"' '"device":"025E00005001"')" -eq 1 ] || fail "again: sent a second change"

# Files that are not a plan are refused with their line and column, their bytes never echoed.
printf 'MAC,IP\n02:5E:00:00:50:01,"198.18.52.1\n02:5E:00:00:50:02,198.18.52.2\n' >"$work/quote.csv"
printf 'MAC,IP\n\x00\x01\x02\x1b[2J\xff\n' >"$work/binary.csv"
printf 'MAC,I\x1b[31mP\n' >"$work/header.csv"
while IFS='|' read -r name text; do
    cli "$name" batch "$work/$name.csv" --dry-run --wait 0.5
    expect_rc "$name" 2
    expect_text "$name" err "$text"
    grep -q "$esc" "$work/$name.err" && fail "$name: an ESC byte was echoed"
done <<'FILES'
quote|quote.csv:2: column 2: the quote opened here is never closed.
binary|binary.csv is not a text file
header|header.csv:1: column 2: unknown column "I\x1b[31mP"
FILES

# --max-failures: the batch stops after the third refused login, before the fourth device.
{
    echo "MAC,IP"
    for n in 1 2 3 4 5; do printf '02:5E:00:00:51:%02X,198.18.53.%d\n' "$n" "$n"; done
} >"$work/refused.csv"
cli refused batch "$work/refused.csv" --user admin --password-file "$work/wrong" --wait 1
expect_rc refused 1
expect_text refused err "stopped after 3 refused logins (--max-failures)"
expect_text refused out "stopped before 025E00005104 after 3 refused logins."
[ "$(record_count '"request":"Authenticate"')" -eq 3 ] || fail "refused: not exactly three Authenticate requests"
cli refused_json batch "$work/refused.csv" --user admin --password-file "$work/wrong" --wait 1 --max-failures 0 \
    --format json
expect_rc refused_json 1
python3 - "$work/refused_json.out" <<'PY' || fail "refused_json: one JSON object per device"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
assert [row["check"] for row in lines[0]["plan"]] == ["ok"] * 5, lines[0]
devices = lines[1:-1]
assert [d["mac"] for d in devices] == ["025E0000510%d" % n for n in range(1, 6)], devices
assert all(d["requests"] == ["RequestConfig", "Authenticate"] and d["outcome"] == "login-refused"
           and d["message"] == "User or password incorrect." for d in devices), devices
assert lines[-1]["summary"] == {"devices": 5, "changed": 0, "already_set": 0, "failed": 5}, lines[-1]
PY

# Write errors: a full disk and a reader that goes away end the command with a message, the
# latter before the next device.
RC=0
ip netns exec "$NS_DRV" "$bin/lanseeker-cli" discover --wait 0.5 --format json >/dev/full 2>"$work/full.err" || RC=$?
[ "$RC" -eq 1 ] || fail "full: exit code $RC"
grep -qF "cannot write to standard output: No space left on device." "$work/full.err" || fail "full: no message"
{
    echo "MAC,IP,Gateway,Mask"
    for n in 1 2 3 4 5; do printf '02:5E:00:00:51:%02X,198.18.54.%d,198.18.54.254,255.255.255.0\n' "$n" "$n"; done
} >"$work/pipe.csv"
before=$(record_count '"request":"RequestConfig"' '"device":"025E00005105"')
set +o pipefail
ip netns exec "$NS_DRV" "$bin/lanseeker-cli" batch "$work/pipe.csv" --user admin --password-file "$work/admin" \
    --wait 1 --format json --max-failures 0 2>"$work/pipe.err" </dev/null | head -1 >"$work/pipe.out"
RC=${PIPESTATUS[0]}
set -o pipefail
[ "$RC" -eq 1 ] || fail "pipe: exit code $RC"
grep -qF "cannot write to standard output: Broken pipe." "$work/pipe.err" || { fail "pipe: no message"; cat "$work/pipe.err"; }
[ "$(record_count '"request":"RequestConfig"' '"device":"025E00005105"')" -eq "$before" ] ||
    fail "pipe: the batch went on after the reader had gone"

cli_finish
