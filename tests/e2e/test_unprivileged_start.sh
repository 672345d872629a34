#!/usr/bin/env bash
# End-to-end: started by an ordinary user (uid 65534, no capabilities) in a private namespace,
# start-up names the missing right and the command that grants it, offers the helper through
# pkexec where there is one, and ends with exit code 0; other causes keep their own messages.
set -euo pipefail
build=${1:?usage: test_unprivileged_start.sh BUILD-DIR}
[ "$(id -u)" = 0 ] || { echo "test_unprivileged_start: needs root for namespaces and setpriv"; exit 77; }
command -v setpriv >/dev/null || { echo "test_unprivileged_start: setpriv is missing"; exit 77; }
python=/usr/bin/python3
[ -x "$python" ] || { echo "test_unprivileged_start: python3 is missing"; exit 77; }

# shellcheck source=single_ns_lib.sh
source "$(dirname "$0")/single_ns_lib.sh"
work=$(mktemp -d)
holder=
ns=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
single_ns_setup desktop-citizen-unpriv ucz0 ucz1
ns=$SINGLE_NS

# A copy of the driver with a stand-in helper, and a stand-in pkexec that records its call.
chmod 755 "$work"
mkdir -p "$work/bin/Tools-Install" "$work/stub" "$work/nostub" "$work/out"
chmod 777 "$work/out"
cp "$build/bin/e2e_driver" "$work/bin/"
printf '#!/bin/sh\necho "helper ran"\n' >"$work/bin/Tools-Install/grant-capture.sh"
printf '#!/bin/sh\necho "$*" >%s/out/pkexec-args\n' "$work" >"$work/stub/pkexec"
chmod 755 "$work/bin/Tools-Install/grant-capture.sh" "$work/stub/pkexec"
grant="setcap cap_net_raw,cap_net_bind_service+ep '$work/bin/e2e_driver'"

# Holds 127.0.0.1 ports 122-137 in the namespace, so the log socket finds every port taken.
hold_log_ports() {
    ip netns exec "$ns" "$python" -c '
import socket, sys, time
held = []
for port in range(122, 138):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", port))
    held.append(s)
print("held", flush=True)
time.sleep(600)' >"$work/holder.txt" &
    holder=$!
    for _ in $(seq 50); do grep -q held "$work/holder.txt" && return 0; sleep 0.1; done
    return 1
}

fail=0
# name | lowest unprivileged port | log ports taken | PATH | expected text | text that must not appear | pkexec runs
cases=(
    "bind right|1024|no|stub|lacks the right cap_net_bind_service|No network adapter|yes"
    "capture right|0|no|stub|lacks the right cap_net_raw|CommUdp Socket init failed.|yes"
    "no pkexec|1024|no|nostub|lacks the right cap_net_bind_service|pkexec|no"
    "ports taken|0|yes|stub|CommUdp Socket init failed.|lacks the right|no"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name port_start taken path_dir want unwanted pkexec_runs <<<"$entry"
    ip netns exec "$ns" sysctl -q -w net.ipv4.ip_unprivileged_port_start="$port_start"
    if [ "$taken" = yes ]; then
        hold_log_ports || { echo "FAILED: $name: could not hold the log ports"; fail=1; continue; }
    fi
    rm -f "$work/out/pkexec-args"
    status=0
    ip netns exec "$ns" setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -i PATH="$work/$path_dir" "$work/bin/e2e_driver" --no-adapter >"$work/out.txt" 2>&1 || status=$?
    if [ -n "$holder" ]; then kill "$holder"; wait "$holder" 2>/dev/null || true; holder=; fi
    problems=()
    [ "$status" -eq 0 ] || problems+=("exit code $status, expected 0")
    grep -qF -- "$want" "$work/out.txt" || problems+=("no '$want'")
    ! grep -qF -- "$unwanted" "$work/out.txt" || problems+=("unexpected '$unwanted'")
    if [[ $want == lacks* ]]; then
        grep -qF -- "$grant" "$work/out.txt" || problems+=("the granting command is not named")
    fi
    if [ "$pkexec_runs" = yes ]; then
        [ "$(cat "$work/out/pkexec-args" 2>/dev/null)" = "$work/bin/Tools-Install/grant-capture.sh" ] ||
            problems+=("the helper did not run through pkexec")
    else
        [ ! -e "$work/out/pkexec-args" ] || problems+=("pkexec ran")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name: ${problems[*]}"
        sed 's/^/    /' "$work/out.txt"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "PASSED: unprivileged start-up"
exit "$fail"
