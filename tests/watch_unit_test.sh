#!/usr/bin/env bash
# lanseeker-watch.service passes systemd-analyze verify, and its exposure score stays where the
# hardening put it (1.9 when written; the test allows up to 2.5).
set -euo pipefail
source_dir=${1:?usage: watch_unit_test.sh SOURCE-DIR CLI-PROGRAM}
cli=${2:?usage: watch_unit_test.sh SOURCE-DIR CLI-PROGRAM}
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# verify wants the program where ExecStart says; the built one stands in for the installed one.
sed "s|/usr/bin/lanseeker-cli|$cli|" "$source_dir/packaging/lanseeker-watch.service" >"$work/lanseeker-watch.service"
# The manual page is checked by the install tests; here it is not installed yet.
systemd-analyze verify --man=no "$work/lanseeker-watch.service"
systemd-analyze security --offline=yes --threshold=25 "$work/lanseeker-watch.service" >"$work/security.txt" 2>&1 ||
    { cat "$work/security.txt"; echo "exposure above 2.5"; exit 1; }
grep "Overall exposure level" "$work/security.txt"
