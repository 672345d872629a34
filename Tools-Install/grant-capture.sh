#!/bin/sh
# Lets the LanSeeker executable beside this folder capture and send raw frames without running
# as root, by granting it cap_net_raw, and cap_net_bind_service for its log
# socket (ports 122-137 are privileged). Run as root; LanSeeker offers to run it through pkexec
# when a right is missing, and runs it itself when it cannot open any network adapter.
here=$(cd "$(dirname "$0")" && pwd)
exe=$(dirname "$here")/lanseeker
if [ ! -f "$exe" ]; then
    echo "Error: $exe not found."
    exit 1
fi
if [ "$(id -u)" != 0 ]; then
    echo "Error: LanSeeker may not capture network traffic. As root, run:"
    echo "  setcap cap_net_raw,cap_net_bind_service+ep '$exe'"
    echo "or run this script as root: sudo '$here/grant-capture.sh'"
    exit 1
fi
if ! command -v setcap >/dev/null 2>&1; then
    echo "Error: setcap is missing (Debian package libcap2-bin)."
    exit 1
fi
if ! setcap cap_net_raw,cap_net_bind_service+ep "$exe"; then
    echo "Error: setcap failed on $exe."
    exit 1
fi
echo "Capture rights granted to $exe. Start LanSeeker again."
