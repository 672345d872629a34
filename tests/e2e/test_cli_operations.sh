#!/usr/bin/env bash
# End-to-end: lanseeker-cli info, set, reboot and reset on devices in another subnet than the
# interface's (requests go to their MAC), with the reported login, a login the device accepts and
# one it refuses; every request checked on the simulator's record.
set -euo pipefail
build=${1:?usage: test_cli_operations.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_operations
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
# The interface is 198.18.0.1/24; the devices live in 198.19.7.0/24.
NETNS_DRV_ADDR=198.18.0.1/24
netns_setup
cat >"$work/devices.ini" <<'INI'
[device.1]
; the reported login is the one given
mac = 02:5E:00:00:07:01
ip = 198.19.7.1
user = admin
password = secret1
dns1 = 198.19.0.53
dns2 = 198.19.0.54
reboot_delay_ms = 500
[device.2]
; accepts any login in an Authenticate exchange
mac = 02:5E:00:00:07:02
ip = 198.19.7.2
envelope = plain
user = operator
password = p@ss-2
auth_reply = ok
[device.3]
; checks the login against its own
mac = 02:5E:00:00:07:03
ip = 198.19.7.3
user = admin
password = right
INI
cli_start_devsim "$work/devices.ini"
printf 'secret1\n' >"$work/secret1"
printf 'wrong\n' >"$work/wrong"

cli discover discover --wait 1
expect_rc discover 0
[ "$(grep -c '198\.19\.7\.' "$work/discover.out")" -eq 3 ] || fail "discover: devices of the other subnet missing"

cli info info 02:5e:00:00:07:01 --wait 0.5 --format json --show-password
expect_rc info 0
expect_text info out '"dns2": "198.19.0.54"'
expect_text info out '"password": "secret1"'

# The reported login: no Authenticate; DNS servers not given keep the reported values.
cli set_reported set 02:5E:00:00:07:01 --ip 198.19.8.1 --gateway 198.19.8.254 --mask 255.255.255.0 \
    --user admin --password-file "$work/secret1" --wait 0.5
expect_rc set_reported 0
expect_text set_reported out "Setting device configurations succeeded."
[ "$(record_count '"request":"Authenticate"' '"device":"025E00000701"')" -eq 0 ] || fail "set_reported: Authenticate sent"
[ "$(record_count '"request":"UpdateConfig"' '"dst_mac":"025E00000701"' '"dst_ip":"198.19.7.1"' \
    'StaticIP=198.19.8.1' 'PrimaryDNS=198.19.0.53' 'SecondaryDNS=198.19.0.54')" -eq 1 ] ||
    fail "set_reported: the UpdateConfig to the device's MAC and IP with six lines"
cli moved discover --wait 0.5
expect_text moved out "198.19.8.1"

# A login the device accepts: Authenticate first, then the one DHCP line.
RC=0
LANSEEKER_PASSWORD=anything ip netns exec "$NS_DRV" "$bin/lanseeker-cli" set 025E00000702 --dhcp --user someone \
    --wait 0.5 >"$work/set_accepted.out" 2>"$work/set_accepted.err" </dev/null || RC=$?
expect_rc set_accepted 0
[ "$(record_count '"request":"Authenticate"' '"device":"025E00000702"' '"User","someone"')" -eq 1 ] ||
    fail "set_accepted: no Authenticate with the given user"
[ "$(record_count '"request":"UpdateConfig"' '"device":"025E00000702"' '"items":["Config.Network.LAN.Type=0"]')" -eq 1 ] ||
    fail "set_accepted: the UpdateConfig with the DHCP line"

# A refused login: nothing is changed.
cli set_refused set 025E00000703 --dhcp --user admin --password-file "$work/wrong" --wait 0.5
expect_rc set_refused 1
expect_text set_refused err "User or password incorrect."
[ "$(record_count '"request":"UpdateConfig"' '"device":"025E00000703"')" -eq 0 ] || fail "set_refused: UpdateConfig sent"

# Values that fail the checks are refused before the login is tried.
cli set_gateway set 025E00000703 --ip 198.19.7.3 --gateway 198.19.9.1 --mask 255.255.255.0 --dns1 198.19.0.53 \
    --user admin --password-file "$work/wrong" --wait 0.5
expect_rc set_gateway 2
expect_text set_gateway err "outside the subnet"
cli set_taken set 025E00000703 --ip 198.19.7.2 --gateway 198.19.7.254 --mask 255.255.255.0 --dns1 198.19.0.53 \
    --user admin --password-file "$work/wrong" --wait 0.5
expect_rc set_taken 2
expect_text set_taken err "already used by device 025E00000702"

cli reboot reboot 025E00000701 --yes --user admin --password-file "$work/secret1" --wait 0.5
expect_rc reboot 0
expect_text reboot out "Rebooting device succeeded."
[ "$(record_count '"request":"RemoteControl"' '"type":"Reboot"' '"dst_mac":"025E00000701"' '"dst_ip":"198.19.8.1"')" -eq 1 ] ||
    fail "reboot: the RemoteControl to the device's new address"
sleep 1 # the device is silent while it reboots

cli reset reset 025E00000701 --yes --user admin --password-file "$work/secret1" --wait 0.5
expect_rc reset 0
expect_text reset out "Reseting device succeeded."
[ "$(record_count '"request":"RemoteControl"' '"type":"ResetToFactory"' '"dst_mac":"025E00000701"')" -eq 1 ] ||
    fail "reset: the RemoteControl ResetToFactory"

cli_finish
