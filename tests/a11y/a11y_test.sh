#!/usr/bin/env bash
# The main window as a screen reader sees it: a private D-Bus session with its own accessibility
# bus, a virtual X screen, and a reader (pyatspi) that fails on any control taking the keyboard
# without a name. Usage: a11y_test.sh <program showing the window>
set -u
program=$1
for tool in Xvfb dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# pyatspi is the distribution's package: its own Python, not one found first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
[ -n "${LANSEEKER_A11Y_INNER:-}" ] || exec env LANSEEKER_A11Y_INNER=1 dbus-run-session -- "$0" "$@"

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
sleep 1

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
"$program" >"$work/program.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/program.log" && break; sleep 0.1; done
grep -q ready "$work/program.log" || { echo "the window did not come up"; cat "$work/program.log"; exit 1; }

"$python" "$here/atspi_names.py" "$(basename "$program")"
