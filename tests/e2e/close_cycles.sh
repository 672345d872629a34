#!/usr/bin/env bash
# Starts and closes the lanseeker window CYCLES times while thousands of simulated devices
# answer its Discover, each close coming in the middle of the burst of replies. Every run must
# end with exit code 0 and without a sanitizer report (for ASan and TSan builds).
#   close_cycles.sh BUILD-DIR [CYCLES] [DEVICES]
set -euo pipefail
build=${1:?usage: close_cycles.sh BUILD-DIR [CYCLES] [DEVICES]}
cycles=${2:-50}
devices=${3:-3000}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"
# shellcheck source=app_e2e_lib.sh
source "$here/app_e2e_lib.sh"

netns_require close_cycles
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "close_cycles: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
mkdir -m 700 "$work/run"
netns_setup

cat >"$work/devices.ini" <<INI
[generate]
count = $devices
mac = 02:5E:00:01:00:01
ip = 198.18.4.1
envelope = mixed
INI
netns_background ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" \
    --scenario "$work/devices.ini" --quiet >"$work/devsim.log" 2>&1
netns_wait_for_text "devices on" 20 "$work/devsim.log" || { cat "$work/devsim.log"; exit 1; }
netns_background ip netns exec "$NS_DRV" "$bin/lanseeker-logview" >"$work/log.txt" 2>&1

# Every X request is bounded, and each cycle has a display of its own, so that a display some
# other program disturbs costs one cycle, not the rest of the run.
app_x() {
    timeout 10 ip netns exec "$NS_DRV" env DISPLAY="$APP_DISPLAY" "$@"
}
xvfb=
stop_display() {
    [ -n "$xvfb" ] || return 0
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
}
netns_on_exit stop_display

failures=0
display_retries=0
for ((i = 1; i <= cycles; i++)); do
    # X sockets lie in the /tmp shared by every namespace; a number far from the usual ones keeps
    # this display apart from the ones other programs start at the same time.
    display=$((300 + RANDOM % 600))
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((300 + RANDOM % 600)); done
    ip netns exec "$NS_DRV" Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp 2>/dev/null &
    xvfb=$!
    APP_DISPLAY=":$display"
    # Ready once it answers a request, not when its socket appears.
    for _ in $(seq 100); do app_x xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    received_before=$(grep -c "Recv Multicast/UDP" "$work/log.txt" || true)
    ip netns exec "$NS_DRV" env DISPLAY="$APP_DISPLAY" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
        "$bin/lanseeker" >"$work/app.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        window=$(app_window_of_size 1122 746) && break
        sleep 0.2
    done
    [ -n "$window" ] || {
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
        stop_display
        # A display that never took the connection says nothing about closing: that cycle is
        # run again, a bounded number of times.
        if grep -q "could not connect to display" "$work/app.log" && [ "$display_retries" -lt 10 ]; then
            echo "cycle $i: the display took no connection; again"
            display_retries=$((display_retries + 1))
            i=$((i - 1))
            continue
        fi
        echo "cycle $i: no window"
        cat "$work/app.log"
        failures=$((failures + 1))
        continue
    }
    # Close while the replies to the first Discover are still coming in and being decrypted.
    for _ in $(seq 200); do
        [ "$(grep -c "Recv Multicast/UDP" "$work/log.txt" || true)" -gt "$received_before" ] && break
        sleep 0.05
    done
    sleep "0.$((RANDOM % 3))"
    app_click "$window" 1097 18
    status=0
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "cycle $i: still running 30 s after the close"
        kill -9 "$pid"
        status=timeout
    fi
    wait "$pid" || status=$?
    received=$(($(grep -c "Recv Multicast/UDP" "$work/log.txt" || true) - received_before))
    if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error:" "$work/app.log"; then
        echo "cycle $i: exit status $status after $received replies"
        cat "$work/app.log"
        failures=$((failures + 1))
    else
        echo "cycle $i: exit status 0 after $received replies"
    fi
    stop_display
done
echo "$((cycles - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
