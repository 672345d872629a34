#!/usr/bin/env bash
# The programs' command lines: --help and -h on standard output with 0, --version prints
# "<program> <version>" in every program, a bad value or an unknown option is an error that names
# the option, with exit code 2; no help text shows the option library's internals, and every
# option lanseeker-cli's help names has its entry in the manual page.
set -uo pipefail
bin=${1:?usage: command_line_test.sh BIN-DIR VERSION}
version=${2:?usage: command_line_test.sh BIN-DIR VERSION}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
# program | arguments | exit code | stream (out/err) | text it must hold
cases=(
    "lanseeker|--help|0|out|--version"
    "lanseeker|-h|0|out|--version"
    "lanseeker|--version|0|out|lanseeker $version"
    "lanseeker|--count 3|2|err|--count"
    "lanseeker-logview|--help|0|out|--port"
    "lanseeker-logview|-h|0|out|--port"
    "lanseeker-logview|--version|0|out|lanseeker-logview $version"
    "lanseeker-logview|--port abc|2|err|--port"
    "lanseeker-logview|--port 70000|2|err|--port"
    "lanseeker-logview|--colour|2|err|--colour"
    "lanseeker-devsim|--help|0|out|--record"
    "lanseeker-devsim|-h|0|out|--record"
    "lanseeker-devsim|--version|0|out|lanseeker-devsim $version"
    "lanseeker-devsim|--interface veth0 --count abc|2|err|--count"
    "lanseeker-devsim|--interface veth0 --count -3|2|err|--count"
    "lanseeker-devsim|--count 3|2|err|--interface"
    "lanseeker-cli|--help|0|out|batch"
    "lanseeker-cli|-h|0|out|watch"
    "lanseeker-cli|--version|0|out|lanseeker-cli $version"
    "lanseeker-cli|discover --format 1|2|err|--format: 1 not in {table,json,csv,xlsx}"
    "lanseeker-cli|discover --wait nan|2|err|--wait"
    "lanseeker-cli|watch --interval inf|2|err|--interval"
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
# The first line of --version is the whole answer, in one form for all four programs.
for program in lanseeker lanseeker-cli lanseeker-devsim lanseeker-logview; do
    line=$(timeout 10 "$bin/$program" --version 2>&1 </dev/null)
    [ "$line" = "$program $version" ] || { echo "FAILED: $program --version: '$line'"; fail=1; }
done

cli_commands=(discover info set reboot reset batch watch)
manual=$(dirname "$0")/../man/lanseeker-cli.1
helps=("lanseeker --help" "lanseeker-logview --help" "lanseeker-devsim --help" "lanseeker-cli --help")
for command in "${cli_commands[@]}"; do helps+=("lanseeker-cli $command --help"); done
for entry in "${helps[@]}"; do
    # shellcheck disable=SC2086 # program and arguments
    timeout 10 "$bin/"$entry >"$work/help" 2>&1 </dev/null
    if grep -nE 'ENUM|->|:INT|:FLOAT| in \[|\{[a-z]+,' "$work/help"; then
        echo "FAILED: $entry shows the option library's internals"
        fail=1
    fi
    [[ $entry == lanseeker-cli* ]] || continue
    # Every long option the help names (-h aside, which has its own entry) is in the manual.
    for option in $(grep -oE -- '--[a-z][a-z0-9-]*' "$work/help" | sort -u); do
        grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" <(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual") ||
            { echo "FAILED: $entry: $option has no entry under OPTIONS in lanseeker-cli(1)"; fail=1; }
    done
done
for page in "$(dirname "$0")"/../man/*.1 "$(dirname "$0")"/../man/*.scd; do
    grep -qE -- '\\-h\b|\*-h\*' "$page" || { echo "FAILED: $(basename "$page") does not name -h"; fail=1; }
done

[ "$fail" -eq 0 ] && echo "PASSED: command lines"
exit "$fail"
