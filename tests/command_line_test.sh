#!/usr/bin/env bash
# The programs' command lines: --help on standard output with 0, --version prints the version,
# a bad value or an unknown option is an error that names the option, with exit code 2.
set -uo pipefail
bin=${1:?usage: command_line_test.sh BIN-DIR VERSION}
version=${2:?usage: command_line_test.sh BIN-DIR VERSION}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
# program | arguments | exit code | stream (out/err) | text it must hold
cases=(
    "lanseeker|--help|0|out|--version"
    "lanseeker|--version|0|out|$version"
    "lanseeker|--count 3|2|err|--count"
    "lanseeker-logview|--help|0|out|--port"
    "lanseeker-logview|--version|0|out|$version"
    "lanseeker-logview|--port abc|2|err|--port"
    "lanseeker-logview|--port 70000|2|err|--port"
    "lanseeker-logview|--colour|2|err|--colour"
    "lanseeker-devsim|--help|0|out|--record"
    "lanseeker-devsim|--version|0|out|$version"
    "lanseeker-devsim|--interface veth0 --count abc|2|err|--count"
    "lanseeker-devsim|--interface veth0 --count -3|2|err|--count"
    "lanseeker-devsim|--count 3|2|err|--interface"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r program arguments want_status stream want_text <<<"$entry"
    status=0
    # shellcheck disable=SC2086 # the arguments are split on purpose
    timeout 10 "$bin/$program" $arguments >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" = "$want_status" ] && grep -qF -- "$want_text" "$work/$stream"; then
        echo "ok: $program $arguments"
    else
        echo "FAILED: $program $arguments: exit $status (want $want_status), no '$want_text' in std$stream"
        sed 's/^/    /' "$work/out" "$work/err"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "PASSED: command lines"
exit "$fail"
