#!/usr/bin/env bash
# End-to-end: the real settings panel against simulated devices, each in its own network
# namespace. Update with DHCP on and off and every kind of acknowledgement, the credential check
# in all its outcomes (the reported login sends no Authenticate request at all), a late reply
# that must not accept the next request, Reboot to the edited address, Reset to the listed one,
# and Cancel in each question; asserted on what the simulator received. Screenshots of the
# update success, the credential failure and the export overwrite question.
set -euo pipefail
build=${1:?usage: test_app_operations.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
shots=$build/screenshots
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"

netns_require test_app_operations
command -v python3 >/dev/null || { echo "test_app_operations: python3 is missing (scripts/deps installs it)"; exit 1; }
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
mkdir -p "$shots"
mkdir -m 700 "$work/run"
NETNS_PREFIX=opsw
netns_setup

fail() {
    echo "FAIL: $*"
    echo "--- panel"; cat "$work/panel.txt" || true
    echo "--- log"; cat "$work/log.txt" || true
    echo "--- simulator"; cat "$work/devsim.log" || true
    echo "--- record"; cat "$work/record.jsonl" || true
    exit 1
}

# Every device reports the web login admin/admin. 1 acknowledges "OK", 2 accepts any login,
# 3 acknowledges "Fail", 4 "ok", 5 nothing, 6 refuses every login, 7 answers with another
# token, 8 does not answer the check, 9 answers it after more than five seconds.
cat >"$work/devices.ini" <<'INI'
[device.1]
mac = 02:5E:00:00:0B:01
ip = 198.18.2.1
lan_type = 0
[device.2]
mac = 02:5E:00:00:0B:02
ip = 198.18.2.2
auth_reply = ok
envelope = plain
[device.3]
mac = 02:5E:00:00:0B:03
ip = 198.18.2.3
ack_result = Fail
[device.4]
mac = 02:5E:00:00:0B:04
ip = 198.18.2.4
ack_result = ok
[device.5]
mac = 02:5E:00:00:0B:05
ip = 198.18.2.5
ack_result = none
[device.6]
mac = 02:5E:00:00:0B:06
ip = 198.18.2.6
auth_reply = refuse
[device.7]
mac = 02:5E:00:00:0B:07
ip = 198.18.2.7
auth_reply = other_token
[device.8]
mac = 02:5E:00:00:0B:08
ip = 198.18.2.8
auth_reply = none
[device.9]
mac = 02:5E:00:00:0B:09
ip = 198.18.2.9
auth_reply = ok
auth_delay_ms = 5600
INI

# One step per line: the device, the button, the form, the answer to the question.
cat >"$work/steps.txt" <<'STEPS'
025E00000B01 update dhcp=on user=admin password=admin shot=app_update_succeeded   # 1 reported login
025E00000B02 update dhcp=off dns2= user=operator password=typed                    # 2 accepted
025E00000B03 update dhcp=off user=admin password=admin                              # 3 "Fail"
025E00000B04 update dhcp=off user=admin password=admin                              # 4 "ok"
025E00000B05 update dhcp=off user=admin password=admin                              # 5 no acknowledgement
025E00000B06 update user=admin password=wrong shot=app_login_incorrect             # 6 refused
025E00000B07 update user=admin password=other                                       # 7 other token
025E00000B08 reboot user=admin password=other                                       # 8 no reply
025E00000B09 reset user=admin password=late hold=1500                               # 9 reply while its message is up
025E00000B09 reset user=admin password=late                                         # 10 that reply must not count
025E00000B03 update user=admin password=admin answer=cancel                         # 11
025E00000B03 reboot user=admin password=admin answer=cancel                         # 12
025E00000B03 reset user=admin password=admin answer=cancel                          # 13
025E00000B01 reboot ip=198.18.9.9 user=admin password=admin                         # 14 edited address
025E00000B02 reset ip=198.18.9.8 user=admin password=admin                          # 15 listed address
- export path=WORK/devices.csv                                                      # 16
- export path=WORK/devices.csv answer=cancel shot=app_export_overwrite              # 17
STEPS
sed -i "s|WORK|$work|" "$work/steps.txt"

netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$work/devices.ini" \
    --record "$work/record.jsonl" >"$work/devsim.log" 2>&1
netns_wait_for_text "devices on" 10 "$work/devsim.log" || fail "simulator did not start"
netns_background ip netns exec "$NS_DRV" "$bin/lanseeker-logview" >"$work/log.txt" 2>&1
ip netns exec "$NS_DRV" env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" \
    timeout 240 "$bin/e2e_panel" "$work/steps.txt" 9 "$shots" >"$work/panel.txt" 2>"$work/panel.err" \
    || fail "the panel driver ended with $?: $(cat "$work/panel.err")"
grep -q "devices listed" "$work/panel.txt" || fail "the devices were never listed"

# The messages of step $1, one "caption|text|type" per line, in order.
messages() {
    sed -n "s/^step $1: message //p" "$work/panel.txt"
}
expect_messages() {
    local step=$1 want got
    shift
    want=$(printf '%s\n' "$@")
    got=$(messages "$step")
    [ "$got" = "$want" ] || fail "step $step showed
$got
instead of
$want"
}
question_update="Update|Are you sure you want to update this device?|4"
question_reboot="Reboot|Are you sure you want to reboot this device?|4"
question_reset="Reset|Are you sure you want to reset this device?|4"
succeeded="Result|Setting device configurations succeeded.|48"
failed="Result|Setting device configurations failed.|48"
incorrect="LanSeeker System|User or password incorrect.|48"
expect_messages 1 "$question_update" "$succeeded"
expect_messages 2 "$question_update" "$succeeded"
expect_messages 3 "$question_update" "$failed"
expect_messages 4 "$question_update" "$failed"
expect_messages 5 "$question_update" "$failed"
for step in 6 7 8 9 10; do expect_messages "$step" "$incorrect"; done
expect_messages 11 "$question_update"
expect_messages 12 "$question_reboot"
expect_messages 13 "$question_reset"
expect_messages 14 "$question_reboot" "Reboot|Rebooting device succeeded.|48"
expect_messages 15 "$question_reset" "Reset|Reseting device succeeded.|48"
expect_messages 16 "Export|Exporting succeeded.|0"
expect_messages 17 "Confirmation|This file already exists, are you sure you want to cover it?|4"
grep -q "^step 1: done panel=hidden" "$work/panel.txt" || fail "a successful update left the panel open"
grep -q "^step 3: done panel=shown" "$work/panel.txt" || fail "a failed update closed the panel"
echo "ok: every step showed the messages it should"

# What the devices received, per device and kind of request.
python3 - "$work/record.jsonl" <<'PY' || fail "the simulator's record does not match"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
def sent(mac, request):
    return [r for r in records if r["device"] == mac and r["request"] == request]
problems = []
def expect(condition, what):
    if not condition:
        problems.append(what)

lan = "Config.Network.LAN."
updates = sent("025E00000B01", "UpdateConfig")
expect([u["items"] for u in updates] == [[lan + "Type=0"]], "DHCP on: exactly one line, got %r" % updates)
expect(not sent("025E00000B01", "Authenticate"), "the reported login sent an Authenticate request")
expect(not sent("025E00000B03", "Authenticate"), "the reported login sent an Authenticate request (cancel device)")

auth = sent("025E00000B02", "Authenticate")
expect(len(auth) == 1, "one Authenticate to the accepting device, got %d" % len(auth))
updates = sent("025E00000B02", "UpdateConfig")
expect(len(updates) == 1 and updates[0]["items"] == [
    lan + "Type=2", lan + "StaticIP=198.18.2.2", lan + "DefaultGateway=198.18.0.254",
    lan + "SubnetMask=255.254.0.0", lan + "PrimaryDNS=198.18.0.53", lan + "SecondaryDNS="],
    "DHCP off: six lines with an empty secondary DNS, got %r" % updates)

for mac in ("025E00000B06", "025E00000B07"):
    expect(len(sent(mac, "Authenticate")) == 1, mac + ": one Authenticate")
    expect(not sent(mac, "UpdateConfig"), mac + ": an update went out after a failed check")
expect(not sent("025E00000B08", "RemoteControl"), "a reboot went out without a reply to the check")
late = sent("025E00000B09", "Authenticate")
expect(len(late) == 2, "two Authenticate requests to the late device, got %d" % len(late))
expect(not sent("025E00000B09", "RemoteControl"), "the late reply of the first request accepted the second")
tokens = set()
for request in late + auth:
    tokens.update(value for name, value in request["params"] if name == "UUID")
expect(len(tokens) == 3, "every request has its own token, got %r" % tokens)

expect(len(sent("025E00000B03", "UpdateConfig")) == 1, "Cancel in the update question sent an update")
expect(not sent("025E00000B03", "RemoteControl"), "Cancel in the reboot or reset question sent a command")

reboot = sent("025E00000B01", "RemoteControl")
expect([(r["type"], r["dst_ip"], r["dst_mac"]) for r in reboot] == [("Reboot", "198.18.9.9", "025E00000B01")],
       "Reboot to the edited address, got %r" % reboot)
reset = sent("025E00000B02", "RemoteControl")
expect([(r["type"], r["dst_ip"], r["dst_mac"]) for r in reset] == [("ResetToFactory", "198.18.2.2", "025E00000B02")],
       "Reset to the listed address, got %r" % reset)
for problem in problems:
    print("record:", problem)
sys.exit(1 if problems else 0)
PY
echo "ok: the devices received exactly the requests the steps allowed"

[ "$(head -c 3 "$work/devices.csv")" = "ID," ] || fail "the export did not write the list"
for shot in app_update_succeeded app_login_incorrect app_export_overwrite; do
    [ -s "$shots/$shot.png" ] || fail "no screenshot $shot.png"
done
echo "screenshots in $shots"
