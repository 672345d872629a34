# Helpers of the lanseeker-cli end-to-end tests: namespaces named cli*, the simulator, and
# running the program with its exit code and standard error kept. Source after setting $bin.
NETNS_PREFIX=cli
# shellcheck source=netns_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/netns_lib.sh"

CLI_FAILURES=0

# Starts the simulator with the scenario $1 (and further options) in the simulator namespace;
# its console goes to $work/devsim.log, its record of requests to $work/record.jsonl.
# DEVSIM_PID is the process to stop for a device that goes away.
cli_start_devsim() {
    local scenario=$1
    shift
    ip netns exec "$NS_SIM" "$bin/lanseeker-devsim" --interface "$VETH_SIM" --scenario "$scenario" \
        --record "$work/record.jsonl" "$@" >"$work/devsim.log" 2>&1 &
    DEVSIM_PID=$!
    NETNS_PIDS+=("$DEVSIM_PID")
    netns_wait_for_text "devices on" 10 "$work/devsim.log" || { cat "$work/devsim.log"; exit 1; }
}

cli_stop_devsim() {
    netns_stop "$DEVSIM_PID"
    # The next simulator writes the log afresh.
    : >"$work/devsim.log"
}

# cli NAME ARGS...: runs lanseeker-cli in the driver namespace; output in $work/NAME.out and
# $work/NAME.err, exit code in $RC.
cli() {
    local name=$1
    shift
    RC=0
    ip netns exec "$NS_DRV" "$bin/lanseeker-cli" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || RC=$?
}

# cli_bg NAME ARGS...: as cli, in the background; CLI_PID is the program itself (ip netns exec
# execs it), to signal; cli_wait collects its exit code into $RC.
cli_bg() {
    local name=$1
    shift
    ip netns exec "$NS_DRV" "$bin/lanseeker-cli" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
    CLI_PID=$!
    NETNS_PIDS+=("$CLI_PID")
}

cli_wait() {
    RC=0
    wait "$CLI_PID" || RC=$?
}

# wait_for_record COUNT WORDS...: waits up to 15 s until the record holds COUNT matching requests.
wait_for_record() {
    local want=$1 i
    shift
    for ((i = 0; i < 300; i++)); do
        [ "$(record_count "$@")" -ge "$want" ] && return 0
        sleep 0.05
    done
    return 1
}

fail() {
    echo "FAILED: $*"
    CLI_FAILURES=$((CLI_FAILURES + 1))
}

# expect_rc NAME CODE: the run NAME ended with CODE and, when it failed, said why in one line.
expect_rc() {
    if [ "$RC" -ne "$2" ]; then
        fail "$1: exit code $RC, expected $2"
        sed 's/^/    /' "$work/$1.out" "$work/$1.err"
    elif [ "$2" -ne 0 ] && [ "$(wc -l <"$work/$1.err")" -ne 1 ]; then
        fail "$1: standard error is not one line"
        sed 's/^/    /' "$work/$1.err"
    fi
}

# expect_text NAME FILE TEXT: FILE (out or err) of the run NAME holds TEXT.
expect_text() {
    grep -qF -- "$3" "$work/$1.$2" || { fail "$1: \"$3\" not in its $2"; sed 's/^/    /' "$work/$1.$2"; }
}

# The requests the simulator received that match a jq-free filter: grep for every argument.
record_count() {
    local filter=("$@") line count=0
    while IFS= read -r line; do
        local match=1 word
        for word in "${filter[@]}"; do
            [[ $line == *"$word"* ]] || { match=0; break; }
        done
        count=$((count + match))
    done <"$work/record.jsonl"
    echo "$count"
}

cli_finish() {
    if [ "$CLI_FAILURES" -ne 0 ]; then
        echo "--- simulator"
        tail -40 "$work/devsim.log"
        echo "$CLI_FAILURES checks failed"
        exit 1
    fi
    echo "all checks passed"
}
