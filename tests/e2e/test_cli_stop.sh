#!/usr/bin/env bash
# End-to-end: lanseeker-cli stops at a safe point on SIGINT and SIGTERM. A signal in each phase
# of `reset` sends nothing after it and exits 130; a 30-device batch stopped half way names what
# was changed and what was not, and the simulator's record shows no change after the stop; a
# second signal ends the program at once; Ctrl-C at the password question sends nothing.
set -euo pipefail
build=${1:?usage: test_cli_stop.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
# shellcheck source=cli_lib.sh
source "$here/cli_lib.sh"

netns_require test_cli_stop
work=$(mktemp -d)
netns_on_exit 'rm -rf "$work"'
netns_setup
cat >"$work/devices.ini" <<'INI'
[device.1]
; reports its settings and proves a login other than the reported one slowly: time to signal
; during the RequestConfig and during the Authenticate
mac = 02:5E:00:00:40:01
ip = 198.18.40.1
auth_reply = ok
auth_delay_ms = 3000
config_delay_ms = 1000
[device.2]
; never acknowledges a change: the wait after the UpdateConfig cannot be cut short
mac = 02:5E:00:00:40:02
ip = 198.18.40.2
ack_result = none
[generate]
; a login accepted after a short pause, so a batch takes a few seconds
count = 30
mac = 02:5E:00:00:41:01
ip = 198.18.41.1
auth_reply = ok
auth_delay_ms = 150
INI
cli_start_devsim "$work/devices.ini"
# A new simulator starts a new record.
fresh_devsim() {
    cli_stop_devsim
    cli_start_devsim "$work/devices.ini"
}
printf 'other\n' >"$work/password"
login=(--user someone --password-file "$work/password")

# stop_reset_in_phase NAME SIGNAL COUNT WORDS...: starts the reset of device 1, signals it once the
# record holds COUNT requests matching WORDS (0: after half a second of discovery).
stop_reset_in_phase() {
    local name=$1 signal=$2 count=$3
    shift 3
    fresh_devsim
    cli_bg "$name" reset 025E00004001 --yes "${login[@]}" --wait 1.5
    if [ "$count" -eq 0 ]; then sleep 0.5; else wait_for_record "$count" "$@" || fail "$name: request never came"; fi
    kill -"$signal" "$CLI_PID"
    cli_wait
}

# Each phase: the signal, the exit code, the request (count and filter) to wait for before the
# signal, and a request that must not go out after it (besides the reset itself).
while IFS='|' read -r name signal code unsent count words; do
    # shellcheck disable=SC2086 # the words are separate filters
    stop_reset_in_phase "$name" "$signal" "$count" $words
    expect_rc "$name" "$code"
    expect_text "$name" err "stopped"
    [ "$(record_count '"request":"RemoteControl"')" -eq 0 ] || fail "$name: the reset went out after the stop"
    [ -z "$unsent" ] || [ "$(record_count "\"request\":\"$unsent\"")" -eq 0 ] ||
        fail "$name: the $unsent went out after the stop"
    [ ! -s "$work/$name.out" ] || fail "$name: printed a result"
done <<'PHASES'
reset_discovery|INT|130|RequestConfig|0|
reset_discovery_term|TERM|143|RequestConfig|0|
reset_request_config|INT|130|Authenticate|1|"request":"RequestConfig"
reset_authenticate|INT|130||1|"request":"Authenticate"
reset_authenticate_hup|HUP|129||1|"request":"Authenticate"
PHASES
# The stop during discovery came before any request to the device.
fresh_devsim
stop_reset_in_phase reset_early INT 0
[ "$(record_count '"device":"025E00004001"')" -eq 0 ] || fail "reset_early: a request went to the device"

# A batch of 30 stopped after a few changes: the summary names the first device not changed,
# and no change went out after the stop.
{
    echo "MAC,IP"
    for n in $(seq 1 30); do printf '02:5E:00:00:41:%02X,198.18.42.%d\n' "$n" "$n"; done
} >"$work/plan.csv"
for signal in INT TERM; do
    name=batch_$signal
    fresh_devsim
    cli_bg "$name" batch "$work/plan.csv" "${login[@]}" --wait 1
    wait_for_record 5 '"request":"UpdateConfig"' || fail "$name: never reached the fifth change"
    kill -"$signal" "$CLI_PID"
    sent=$(record_count '"request":"UpdateConfig"')
    cli_wait
    expect_rc "$name" "$([ $signal = INT ] && echo 130 || echo 143)"
    summary=$(grep -E '^[0-9]+ of 30 devices changed; stopped before 025E000041[0-9A-F]{2}\.$' "$work/$name.out") ||
        { fail "$name: no summary"; cat "$work/$name.out"; continue; }
    changed=${summary%% of*}
    next=${summary##*stopped before }
    next=${next%.}
    updates=$(record_count '"request":"UpdateConfig"')
    [ "$updates" -eq "$changed" ] || fail "$name: $updates changes sent, the summary says $changed"
    [ "$updates" -le $((sent + 1)) ] || fail "$name: changes went out after the stop ($sent then $updates)"
    [ "$(record_count '"request":"UpdateConfig"' "\"device\":\"$next\"")" -eq 0 ] ||
        fail "$name: $next was changed though the batch stopped before it"
    expect_text "$name" err "stopped before device $next; $((30 - changed)) devices were not changed."
    echo "$name: $summary"
done

# A second signal while the first waits for an acknowledgement ends the program at once.
printf 'MAC,IP\n02:5E:00:00:40:02,198.18.40.22\n' >"$work/slow.csv"
fresh_devsim
cli_bg twice batch "$work/slow.csv" --user admin --password-file <(echo admin) --wait 1
wait_for_record 1 '"request":"UpdateConfig"' || fail "twice: the change never went out"
kill -INT "$CLI_PID"
sleep 0.2
kill -INT "$CLI_PID"
started=$(date +%s%N)
cli_wait
elapsed=$((($(date +%s%N) - started) / 1000000))
expect_rc twice 130
expect_text twice err "stopped at once"
[ "$elapsed" -lt 1000 ] || fail "twice: took $elapsed ms to end after the second signal"

# Ctrl-C at the password question on a terminal: nothing is sent and the echo comes back.
fresh_devsim
RC=0
python3 - "$NS_DRV" "$bin/lanseeker-cli" >"$work/prompt.out" 2>&1 <<'PY' || RC=$?
import os, pty, select, sys, termios, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp("ip", ["ip", "netns", "exec", sys.argv[1], sys.argv[2], "reset", "025E00004001", "--yes",
                     "--user", "admin", "--wait", "0.5"])
seen = b""
deadline = time.time() + 10
while b"Password of" not in seen and time.time() < deadline:
    if select.select([fd], [], [], 0.2)[0]:
        seen += os.read(fd, 1024)
time.sleep(0.2)
os.write(fd, b"\x03")  # the terminal's interrupt character: SIGINT to the program
_, status = os.waitpid(pid, 0)
while select.select([fd], [], [], 0.2)[0]:
    try:
        seen += os.read(fd, 1024)
    except OSError:
        break
sys.stdout.write(seen.decode(errors="replace"))
sys.exit(os.waitstatus_to_exitcode(status))
PY
[ "$RC" -eq 130 ] || { fail "prompt: exit code $RC, expected 130"; cat "$work/prompt.out"; }
grep -qF "stopped at the password question; nothing was sent" "$work/prompt.out" ||
    { fail "prompt: no stop message"; cat "$work/prompt.out"; }
[ "$(record_count '"request"')" -eq 0 ] || fail "prompt: requests went out"

cli_finish
