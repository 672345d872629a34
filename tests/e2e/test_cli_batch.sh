#!/usr/bin/env bash
# End-to-end: lanseeker-cli batch. A dry run names every kind of problem in one table and a real
# run refuses such a file; a real batch of 50 devices, one of which never acknowledges, changes
# 49, exits with 1 and names the failure.
set -euo pipefail
build=${1:?usage: test_cli_batch.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_batch
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup
cat >"$work/devices.ini" <<'INI'
[device.1]
; answers everything but the UpdateConfig
mac = 02:5E:00:00:10:00
ip = 198.18.10.100
ack_result = none
[generate]
count = 49
mac = 02:5E:00:00:10:01
ip = 198.18.10.1
INI
cli_start_devsim "$work/devices.ini"
printf 'admin\n' >"$work/password"

# One line per kind of problem; the last column is what the plan must say about that line.
cat >"$work/problems.csv" <<'CSV'
MAC,IP,Gateway,Mask,DNS1,DNS2
02:5E:00:00:10:01,198.18.20.1,198.18.20.254,255.255.255.0,198.18.0.53,
02:5E:00:00:99:99,198.18.20.2,198.18.20.254,255.255.255.0,198.18.0.53,
not-a-mac,198.18.20.3,198.18.20.254,255.255.255.0,198.18.0.53,
02:5E:00:00:10:02,198.18.20.256,198.18.20.254,255.255.255.0,198.18.0.53,
02:5E:00:00:10:03,198.18.20.4,198.18.20.254,255.0.255.0,198.18.0.53,
02:5E:00:00:10:04,198.18.20.5,198.18.21.254,255.255.255.0,198.18.0.53,
02:5E:00:00:10:05,198.18.20.1,198.18.20.254,255.255.255.0,198.18.0.53,
02:5E:00:00:10:06,198.18.10.7,198.18.10.254,255.255.255.0,198.18.0.53,
02:5e:00:00:10:01,dhcp,,,,
02:5E:00:00:10:08,198.18.20.9,198.18.20.254
02:5E:00:00:10:09,dhcp,,,,
CSV
cli dry batch "$work/problems.csv" --dry-run --wait 1
expect_rc dry 2
expect_text dry err "has 10 problems; nothing was sent"
while IFS='|' read -r line text; do
    grep -E "^$line " "$work/dry.out" | grep -qF -- "$text" || { fail "dry run, line $line: \"$text\""; cat "$work/dry.out"; }
done <<'PLAN'
2|ok
3|unknown MAC 025E00009999
4|"not-a-mac" is not a MAC address.
5|Invalid IP Address.
6|is not a run of ones followed by zeros
7|is outside the subnet of 198.18.20.5/255.255.255.0
8|IP 198.18.20.1 is also given on line 2
9|already used by device 025E00001007
10|device 025E00001001 is also listed on line 2
11|expected 6 fields, found 3
12|ok
PLAN
cli refused batch "$work/problems.csv" --user admin --password-file "$work/password" --wait 1
expect_rc refused 2
[ "$(record_count '"request":"UpdateConfig"')" -eq 0 ] || fail "a file with problems sent an UpdateConfig"

# All 50 devices into 198.18.20.0/24; the first never acknowledges.
{
    echo "MAC,IP,Gateway,Mask,DNS1"
    echo "02:5E:00:00:10:00,198.18.20.100,198.18.20.254,255.255.255.0,198.18.0.53"
    for n in $(seq 1 49); do
        printf '02:5E:00:00:10:%02X,198.18.20.%d,198.18.20.254,255.255.255.0,198.18.0.53\n' "$n" "$n"
    done
} >"$work/plan.csv"
cli run batch "$work/plan.csv" --user admin --password-file "$work/password" --wait 1
expect_rc run 1
expect_text run out "49 of 50 devices changed; failed: 025E00001000 (198.18.10.100): Setting device configurations failed."
expect_text run err "1 of 50 devices failed."
[ "$(grep -c 'Setting device configurations succeeded.' "$work/run.out")" -eq 49 ] || fail "run: 49 result lines"
[ "$(record_count '"request":"UpdateConfig"' 'StaticIP=198.18.20.')" -eq 50 ] || fail "run: 50 UpdateConfig requests"
cli after discover --wait 1
[ "$(grep -c ' 198\.18\.20\.' "$work/after.out")" -eq 49 ] || fail "after: 49 devices at their new addresses"

cli_finish
