#!/usr/bin/env bash
# End-to-end: the real lanseeker window on a private X display, in a private network namespace,
# against simulated devices in another: discovery fills the list, a click on a row opens the
# settings panel with the device's configuration, a silent device gives the failure message,
# the About dialog opens, and a second start hands over to the running copy.
set -euo pipefail
build=${1:?usage: test_app.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
shots=$build/screenshots
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"
# shellcheck source=app_e2e_lib.sh
source "$here/app_e2e_lib.sh"

[ "$(id -u)" = 0 ] || { echo "test_app: needs root for network namespaces"; exit 1; }
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "test_app: $tool is missing (scripts/deps installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'netns_cleanup; rm -rf "$work"' EXIT
# A signal ends the script through its exit trap, so nothing is left behind.
trap 'exit 130' INT TERM HUP
mkdir -p "$shots"
mkdir -m 700 "$work/run" "$work/tmp"
netns_setup

fail() {
    echo "FAIL: $*"
    echo "--- log"; cat "$work/log.txt" || true
    echo "--- lanseeker"; cat "$work/app.log" || true
    echo "--- simulator"; cat "$work/devsim.log" || true
    exit 1
}

# Four devices: both envelope modes, one without a model (named from config/ModelName.ini), one on DHCP.
cat >"$work/devices.ini" <<'INI'
[device.1]
mac = 02:5E:00:00:0A:01
ip = 198.18.1.1
model = Aster Door Station 3
firmware = 114.2.0.7
envelope = iv

[device.2]
mac = 02:5E:00:00:0A:02
ip = 198.18.1.2
model =
firmware = 120.30.10.114
envelope = plain

[device.3]
mac = 02:5E:00:00:0A:03
ip = 198.18.1.3
model = Cobalt Gate Reader
firmware = 130.1.0.2
envelope = plain
lan_type = 0

[device.4]
mac = 02:5E:00:00:0A:04
ip = 198.18.1.4
model = Aster IP-Intercom 7
firmware = 113.30.10.114
envelope = iv
INI
macs=(025E00000A01 025E00000A02 025E00000A03 025E00000A04)

netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$work/devices.ini" \
    >"$work/devsim.log" 2>&1
devsim_pid=${NETNS_PIDS[-1]}
netns_wait_for_text "devices on" 10 "$work/devsim.log" || fail "simulator did not start"
# The test's own log receiver, where the program sends its diagnostics (127.0.0.1:106 of its namespace).
netns_background ip netns exec "$NS_DRV" "$bin/lanseeker-logview" >"$work/log.txt" 2>&1
app_start_display "$work/display" || fail "no display"

run_lanseeker() {
    app_x XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" QT_QPA_PLATFORM=xcb "$bin/lanseeker" "$@"
}
netns_background run_lanseeker >"$work/app.log" 2>&1
app_pid=${NETNS_PIDS[-1]}

netns_wait_for_text "Init successs." 15 "$work/log.txt" || fail "no 'Init successs.' in the log"
for mac in "${macs[@]}"; do
    netns_wait_for_text "CLanSeekerDlg::UpdateDeviceList:New device MAC is $mac." 20 "$work/log.txt" \
        || fail "device $mac never listed"
done
new_lines=$(grep -c "New device MAC is" "$work/log.txt" || true)
[ "$new_lines" -eq "${#macs[@]}" ] || fail "expected ${#macs[@]} new-device lines, saw $new_lines"
echo "ok: 'Init successs.' and one new-device line for each of ${#macs[@]} devices"

main=$(app_wait_window 1122 746 10) || fail "main window not found"
sleep 1.5 # one more list tick rewrites the rows as stored and repaints
app_screenshot "$shots/app_main_list.png"

# Waits up to $3 seconds for a dialog of $1 x $2, photographs the screen into $4, clicks its OK
# button at ($5, $6) and checks that it closed; $7 names the dialog in failures.
photograph_and_close() {
    local dialog
    dialog=$(app_wait_window "$1" "$2" "$3") || fail "$7 did not open"
    sleep 0.3
    app_screenshot "$4"
    app_click "$dialog" "$5" "$6"
    sleep 0.5
    ! app_window_of_size "$1" "$2" >/dev/null || fail "$7 did not close on OK"
}

# A click on the first row asks that device for its configuration; the panel shows it.
app_click "$main" 200 200
netns_wait_for_text "ShowdateDevices: DHCP=[02],IP=198.18.1." 5 "$work/log.txt" || fail "panel not filled from a report"
sleep 0.5
app_screenshot "$shots/app_settings_panel.png"
echo "ok: row click filled the settings panel: $(grep -o 'DHCP=[02],IP=198.18.1.[0-9]*' "$work/log.txt" | head -n1)"

# A device that does not answer: the request times out after about two seconds.
kill "$devsim_pid"
wait "$devsim_pid" 2>/dev/null || true
app_click "$main" 200 290
photograph_and_close 663 283 6 "$shots/app_config_failed.png" 326 219 "the failure message for a silent device"
echo "ok: a silent device gave the failure message"

# The About dialog from the title bar.
app_click "$main" 988 19
photograph_and_close 609 294 5 "$shots/app_about.png" 284 226 "the About dialog"
echo "ok: About dialog opened and closed"

# A second start hands over to the running copy and ends with 0.
app_x xdotool windowminimize "$main" 2>/dev/null || true
second_rc=0
timeout 10 bash -c "$(declare -f app_x run_lanseeker); APP_DISPLAY=$APP_DISPLAY NS_DRV=$NS_DRV work=$work bin=$bin run_lanseeker" \
    >"$work/second.log" 2>&1 || second_rc=$?
[ "$second_rc" -eq 0 ] || fail "second start ended with $second_rc: $(cat "$work/second.log")"
kill -0 "$app_pid" 2>/dev/null || fail "the first copy is gone"
windows=0
for id in $(app_x xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$(app_x xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = 1122x746 ] && windows=$((windows + 1))
done
[ "$windows" -eq 1 ] || fail "expected one visible main window after the second start, saw $windows"
echo "ok: second start exited 0 and one copy runs"
echo "screenshots in $shots"
