#!/usr/bin/env bash
# End-to-end: the real lanseeker window on a private X display, in a private network namespace,
# against simulated devices in another: discovery fills the list, a click on a row opens the
# settings panel with the device's configuration, Refresh empties the search, the list, the panel
# and the device table and discovers again, a search, the panel, an update with typed credentials
# and an export work by keyboard alone, the window carries its icon, a silent device gives the failure message, the About
# dialog opens, and a second start brings the running copy's window to the front.
set -euo pipefail
build=${1:?usage: test_app.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
shots=$build/screenshots
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"
# shellcheck source=app_e2e_lib.sh
source "$here/app_e2e_lib.sh"

netns_require test_app
for tool in Xvfb xdotool import xwininfo xmessage; do
    command -v "$tool" >/dev/null || { echo "test_app: $tool is missing (scripts/deps installs it)"; exit 1; }
done
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
mkdir -p "$shots"
mkdir -m 700 "$work/run" "$work/tmp"
netns_setup

NETNS_FAIL_FILES=("$work/log.txt" "$work/app.log" "$work/devsim.log" "$work/quitter.log")

# Four devices: both envelope modes, one without a model (named from config/ModelName.ini), one on
# DHCP. The fourth runs in a simulator of its own, so that it can fall silent alone.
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
user = keys
password = Typed-7
INI
cat >"$work/quitter.ini" <<'INI'
[device.4]
mac = 02:5E:00:00:0A:04
ip = 198.18.1.4
model = Aster IP-Intercom 7
firmware = 113.30.10.114
envelope = iv
INI
macs=(025E00000A01 025E00000A02 025E00000A03 025E00000A04)

netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$work/devices.ini" \
    --record "$work/record.jsonl" >"$work/devsim.log" 2>&1
devsim_pid=${NETNS_PIDS[-1]}
netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$work/quitter.ini" \
    >"$work/quitter.log" 2>&1
quitter_pid=${NETNS_PIDS[-1]}
netns_wait_for_text "devices on" 10 "$work/devsim.log" || netns_fail "simulator did not start"
netns_wait_for_text "devices on" 10 "$work/quitter.log" || netns_fail "second simulator did not start"
# The test's own log receiver, where the program sends its diagnostics (127.0.0.1:106 of its namespace).
netns_background ip netns exec "$NS_DRV" "$bin/lanseeker-logview" >"$work/log.txt" 2>&1
app_start_display "$work/display" || netns_fail "no display"

run_lanseeker() {
    app_x XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" QT_QPA_PLATFORM=xcb "$bin/lanseeker" "$@"
}
netns_background run_lanseeker >"$work/app.log" 2>&1
app_pid=${NETNS_PIDS[-1]}

netns_wait_for_text "Init successs." 15 "$work/log.txt" || netns_fail "no 'Init successs.' in the log"
for mac in "${macs[@]}"; do
    netns_wait_for_text "CLanSeekerDlg::UpdateDeviceList:New device MAC is $mac." 20 "$work/log.txt" \
        || netns_fail "device $mac never listed"
done
new_lines=$(grep -c "New device MAC is" "$work/log.txt" || true)
[ "$new_lines" -eq "${#macs[@]}" ] || netns_fail "expected ${#macs[@]} new-device lines, saw $new_lines"
echo "ok: 'Init successs.' and one new-device line for each of ${#macs[@]} devices"

main=$(app_wait_window 1122 746 10) || netns_fail "main window not found"
# Window managers and task bars take the icon from _NET_WM_ICON; an empty one shows none.
icon=""
for ((i = 0; i < 30; i++)); do
    icon=$(app_x xprop -id "$main" _NET_WM_ICON 2>&1 | head -c 300 || true)
    grep -q 'Icon (16 x 16)' <<<"$icon" && break
    sleep 0.1
done
grep -q 'Icon (16 x 16)' <<<"$icon" || netns_fail "the window has no icon for the window manager: $icon"
sleep 1.5 # one more list tick rewrites the rows as stored and repaints
app_screenshot "$shots/app_main_list.png"

# The right edge where the side tab shows while the panel is hidden and the panel covers it when
# shown: its pixels tell whether the panel is on screen.
edge=(1106 360 14 100)
panel_hidden=$(app_region_digest "$main" "${edge[@]}")
new_lines() { grep -c "New device MAC is $1" "$work/log.txt" || true; }

# A click on the first row asks that device for its configuration; the panel shows it.
app_click "$main" 200 200
netns_wait_for_text "ShowdateDevices: DHCP=[02],IP=198.18.1." 5 "$work/log.txt" || netns_fail "panel not filled from a report"
app_wait_region "$main" "${edge[@]}" not "$panel_hidden" 3 || netns_fail "the settings panel did not show"
app_screenshot "$shots/app_settings_panel.png"
echo "ok: row click filled the settings panel: $(grep -o 'DHCP=[02],IP=198.18.1.[0-9]*' "$work/log.txt" | head -n1)"

# Refresh. Before it: a search that leaves one device in the list, that device's panel open,
# and one device fallen silent.
app_click "$main" 150 106
app_x xdotool type --delay 20 "0a02"
app_x xdotool key Return
netns_wait_for_count "New device MAC is 025E00000A02" 2 5 "$work/log.txt" || netns_fail "search did not list 025E00000A02 again"
# The same search once more: its device listed a third time shows that a later tick has run, so
# whatever the first one listed is in the log by now.
app_x xdotool key Return
netns_wait_for_count "New device MAC is 025E00000A02" 3 5 "$work/log.txt" || netns_fail "a second search did not list 025E00000A02 again"
for mac in 025E00000A01 025E00000A03 025E00000A04; do
    [ "$(new_lines "$mac")" -eq 1 ] || netns_fail "search for 0a02 listed $mac"
done
panels=$(grep -c "ShowdateDevices: DHCP=[02],IP=198.18.1.2," "$work/log.txt" || true)
app_click "$main" 200 200
netns_wait_for_count "ShowdateDevices: DHCP=[02],IP=198.18.1.2," $((panels + 1)) 5 "$work/log.txt" \
    || netns_fail "panel of the searched device not filled"
app_wait_region "$main" "${edge[@]}" not "$panel_hidden" 3 || netns_fail "the settings panel did not show for the searched device"
kill "$quitter_pid"
wait "$quitter_pid" 2>/dev/null || true
# Right after a timer Discover, so that the next one of the timer is five seconds away.
discovers=$(grep -c "request Discover from" "$work/devsim.log" || true)
netns_wait_for_count "request Discover from" $((discovers + 1)) 6 "$work/devsim.log" || netns_fail "no Discover every five seconds"
answering=(025E00000A01 025E00000A02 025E00000A03)
# Waits for one more "New device" line of every answering device than now; $1 says what failed.
expect_listed_anew() {
    local mac
    local -A before=()
    for mac in "${answering[@]}"; do
        before[$mac]=$(new_lines "$mac")
    done
    "${@:2}"
    for mac in "${answering[@]}"; do
        netns_wait_for_count "New device MAC is $mac" $((before[$mac] + 1)) 3 "$work/log.txt" || netns_fail "$mac: $1"
    done
}
click_refresh() {
    # The open panel covers all but the left end of the button.
    app_click "$main" 679 105
    netns_wait_for_count "request Discover from" $((discovers + 2)) 3 "$work/devsim.log" || netns_fail "Refresh sent no Discover"
}
expect_listed_anew "not listed anew after Refresh (list or search not emptied, or no Discover)" click_refresh
app_wait_region "$main" "${edge[@]}" is "$panel_hidden" 2 || netns_fail "Refresh left the settings panel open"
# Search now finds an empty edit: the whole list comes back, on a later tick than the one that
# listed the devices after Refresh.
expect_listed_anew "not listed by a Search after Refresh (search edit not emptied)" app_x xdotool key Return
[ "$(new_lines 025E00000A04)" -eq 1 ] || netns_fail "the silent 025E00000A04 came back after Refresh (device table not emptied)"
echo "ok: Refresh emptied the search, the list, the panel and the device table and discovered again"

# Keyboard only: a search typed and run with Enter, Tab to the list, Space opens the row's panel;
# Tab through the panel to User Name and Password, typed, and to Update, Space presses it, Tab
# from the question's close button to OK and Space confirms (the message dialogs ignore Enter
# and Escape); Space closes the result, and the panel gives the keyboard back to the list;
# Shift+Tab back to Export, and Enter saves in its dialog; Space closes the message.
app_click "$main" 150 106 # the window has the keyboard, in the search field
listed=$(new_lines 025E00000A03)
app_x xdotool type --delay 20 "0a03"
app_x xdotool key Return
netns_wait_for_count "New device MAC is 025E00000A03" $((listed + 1)) 5 "$work/log.txt" || netns_fail "the typed search did not list 025E00000A03"
sleep 1.2 # one more list tick
panels=$(grep -c "ShowdateDevices: DHCP=0,IP=198.18.1.3," "$work/log.txt" || true)
app_x xdotool key --delay 50 Tab Tab Tab Tab space
netns_wait_for_count "ShowdateDevices: DHCP=0,IP=198.18.1.3," $((panels + 1)) 5 "$work/log.txt" \
    || netns_fail "Space on the list did not open the row's panel"
app_wait_region "$main" "${edge[@]}" not "$panel_hidden" 3 || netns_fail "the settings panel did not show for Space"
# The device is on DHCP, so its address fields are disabled: the DHCP switch, then User Name.
app_x xdotool key --delay 50 Tab Tab ctrl+a
app_x xdotool type --delay 20 "keys"
app_x xdotool key --delay 50 Tab ctrl+a
app_x xdotool type --delay 20 "Typed-7"
app_x xdotool key --delay 50 Tab space
app_wait_titled_window Update 5 >/dev/null || netns_fail "Space on Update asked no question"
app_x xdotool key --delay 50 Tab space
app_wait_titled_window Result 10 >/dev/null || netns_fail "no result message after the update was confirmed"
app_wait_titled_window_gone Update 1 || netns_fail "the update question is still up"
app_x xdotool key space
app_wait_titled_window_gone Result 3 || netns_fail "Space did not close the result message"
app_wait_region "$main" "${edge[@]}" is "$panel_hidden" 3 || netns_fail "the panel stayed open: the update did not succeed"
python3 - "$work/record.jsonl" <<'PY' || netns_fail "the simulator's record shows no update of 025E00000A03 with the typed login"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
mine = [r for r in records if r["device"] == "025E00000A03"]
updates = [r for r in mine if r["request"] == "UpdateConfig"]
assert len(updates) == 1, updates
assert updates[0]["items"] == ["Config.Network.LAN.Type=0"], updates[0]["items"]
# Typed as the device reported it, the login needs no Authenticate (any other is refused and
# sends no update); one that went out carries what was typed.
logins = [dict(r["params"]) for r in mine if r["request"] == "Authenticate"]
assert all(p.get("User") == "keys" and p.get("Pwd") == "Typed-7" for p in logins), logins
print("update of 025E00000A03:", updates[0]["items"])
PY
app_x xdotool key --delay 50 shift+Tab space
sleep 1
app_x xdotool key ctrl+a
app_x xdotool type --delay 10 "$work/keys.csv"
app_x xdotool key Return
app_wait_window 663 283 5 >/dev/null || netns_fail "no message after Enter in the save dialog"
app_x xdotool key space
app_wait_window_gone 663 283 3 || netns_fail "Space did not close the export message"
[ "$(grep -c '025E00000A03' "$work/keys.csv" 2>/dev/null || true)" -eq 1 ] || netns_fail "Enter in the save dialog wrote no export of the searched device"
echo "ok: search, the panel, an update with typed credentials and the export by keyboard alone"
app_click "$main" 150 106
app_x xdotool key ctrl+a BackSpace
expect_listed_anew "not listed again once the search was emptied" app_x xdotool key Return
sleep 1.2 # one more list tick

# Waits up to $3 seconds for a dialog of $1 x $2, photographs the screen into $4, clicks its OK
# button at ($5, $6) and checks that it closed; $7 names the dialog in failures.
photograph_and_close() {
    local dialog
    dialog=$(app_wait_window "$1" "$2" "$3") || netns_fail "$7 did not open"
    sleep 0.3
    app_screenshot "$4"
    app_click "$dialog" "$5" "$6"
    app_wait_window_gone "$1" "$2" 3 || netns_fail "$7 did not close on OK"
}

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

# A second start hands over to the running copy, which comes to the front, and ends with 0. There
# is no window manager here (nothing to minimise to, and the X server ignores a focus request that
# is older than the last focus change), so the running copy's window is covered by another
# window and has to come above it.
netns_background app_x xmessage -name e2excover -geometry 1280x900+0+0 "covering window" >/dev/null 2>&1
cover=""
for ((i = 0; i < 50; i++)); do
    cover=$(app_x xdotool search --onlyvisible --name '^e2excover$' 2>/dev/null | head -n1) && [ -n "$cover" ] && break
    sleep 0.1
done
[ -n "$cover" ] || netns_fail "the covering window did not open"
app_is_above "$cover" "$main" || netns_fail "the covering window is not above the main window"
second_rc=0
netns_foreground timeout 10 bash -c "$(declare -f app_x run_lanseeker); APP_DISPLAY=$APP_DISPLAY NS_DRV=$NS_DRV work=$work bin=$bin run_lanseeker" \
    >"$work/second.log" 2>&1 || second_rc=$?
[ "$second_rc" -eq 0 ] || netns_fail "second start ended with $second_rc: $(cat "$work/second.log")"
kill -0 "$app_pid" 2>/dev/null || netns_fail "the first copy is gone"
for ((i = 0; i < 30; i++)); do
    app_is_above "$main" "$cover" && break
    sleep 0.1
done
app_is_above "$main" "$cover" || netns_fail "the running copy's window did not come above the covering window"
windows=0
for id in $(app_x xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$(app_x xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = 1122x746 ] && windows=$((windows + 1))
done
[ "$windows" -eq 1 ] || netns_fail "expected one visible main window after the second start, saw $windows"
echo "ok: second start exited 0, one copy runs, and its window came to the front"
echo "screenshots in $shots"
