#!/usr/bin/env bash
# End-to-end: an ordinary user (uid 65534) runs a copy of lanseeker that carries the capture
# capabilities; once its log socket and captures are open it holds no capability in any thread
# (CapEff, CapPrm and CapInh zero in /proc), and discovery and sending still work.
set -euo pipefail
build=${1:?usage: test_capability_drop.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=netns_lib.sh
source "$here/netns_lib.sh"
# shellcheck source=app_e2e_lib.sh
source "$here/app_e2e_lib.sh"

[ "$(id -u)" = 0 ] || { echo "test_capability_drop: needs root for namespaces and setcap"; exit 77; }
for tool in Xvfb xdotool setcap setpriv; do
    command -v "$tool" >/dev/null || { echo "test_capability_drop: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
chmod 755 "$work"

# The program with the files it reads beside itself, owned by root, with the package's capabilities.
mkdir -p "$work/app"
cp -r "$build/bin/lanseeker" "$build/bin/Resources" "$build/bin/config" "$build/bin/Tools-Install" "$work/app/"
chmod -R a+rX "$work/app"
setcap "$(sed -n 's/^lanseeker //p' "$here/../../packaging/postinst")" "$work/app/lanseeker" 2>/dev/null ||
    { echo "test_capability_drop: this file system keeps no capabilities"; exit 77; }
mkdir -m 700 "$work/run" "$work/home"
chown 65534:65534 "$work/run" "$work/home"

netns_setup
fail() {
    echo "FAIL: $*"
    echo "--- log"; cat "$work/log.txt" || true
    echo "--- lanseeker"; cat "$work/app.log" || true
    exit 1
}
cat >"$work/devices.ini" <<'INI'
[generate]
count = 4
mac = 02:5E:00:00:0C:01
ip = 198.18.3.1
envelope = mixed
INI
netns_background ip netns exec "$NS_SIM" "$build/bin/lanseeker-devsim" --interface "$VETH_SIM" \
    --scenario "$work/devices.ini" --quiet >"$work/devsim.log" 2>&1
netns_wait_for_text "devices on" 10 "$work/devsim.log" || fail "simulator did not start"
netns_background ip netns exec "$NS_DRV" "$build/bin/lanseeker-logview" >"$work/log.txt" 2>&1
app_start_display "$work/display" || fail "no display"

netns_background ip netns exec "$NS_DRV" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i DISPLAY="$APP_DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run" \
    QT_QPA_PLATFORM=xcb "$work/app/lanseeker" >"$work/app.log" 2>&1
pid=${NETNS_PIDS[-1]}

netns_wait_for_text "every capability dropped." 20 "$work/log.txt" || fail "capabilities not dropped"
[ "$(cat "/proc/$pid/comm")" = lanseeker ] || fail "process $pid is not lanseeker"
grep -q "^Uid:.*65534" "/proc/$pid/status" || fail "not running as uid 65534"

# Every thread, checked while the devices are being discovered and again after a later cycle.
check_no_capabilities() {
    local task field value
    for task in /proc/"$pid"/task/*; do
        for field in CapEff CapPrm CapInh; do
            value=$(sed -n "s/^$field:\t*//p" "$task/status")
            [ "$value" = 0000000000000000 ] || fail "$1: thread ${task##*/} has $field $value"
        done
    done
}
check_no_capabilities "during discovery"
echo "ok: no capability in $(ls "/proc/$pid/task" | wc -l) threads during discovery"

for n in 1 2 3 4; do
    netns_wait_for_text "New device MAC is 025E00000C0$n." 15 "$work/log.txt" || fail "device $n never listed"
done
echo "ok: four devices discovered after the drop"
# The 5-second Discover goes out again with no rights left.
sends_after_drop() { sed -n '/every capability dropped./,$p' "$work/log.txt" | grep -c "send succeeded" || true; }
first=$(sends_after_drop)
for _ in $(seq 80); do [ "$(sends_after_drop)" -gt "$first" ] && break; sleep 0.1; done
[ "$(sends_after_drop)" -gt "$first" ] || fail "no frame sent in the next discovery cycle"
check_no_capabilities "after a later cycle"
echo "ok: sending goes on without rights"
echo "PASSED: capabilities dropped, discovery and sending work"
