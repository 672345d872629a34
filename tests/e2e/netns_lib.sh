# Private network namespaces for the end-to-end tests, the capture benchmark and the demo. Source
# it, call netns_require, then netns_setup (two namespaces joined by a veth pair, 198.18.0.1/15 and
# 198.18.0.2/15) or netns_add / netns_link for other shapes. One trap, installed here on EXIT, INT,
# TERM and HUP, removes every namespace made here with every process inside it, whichever way the
# script ends; scripts add their own clean-up with netns_on_exit instead of a trap of their own.
# Nothing here touches the host's namespace. NETNS_PREFIX (default "ls") starts the names that
# netns_setup gives, so each test's namespaces are easy to tell apart;
# NETNS_DRV_ADDR (default 198.18.0.1/15) is the driver side's address there, e.g. a /24 that puts
# the devices in another subnet.

NETNS_NAMES=()
NETNS_PIDS=()
NETNS_EXIT_HOOKS=()

# Exits with 77 (ctest's "skipped") when namespaces cannot be made here: not root, or no `ip netns`.
netns_require() {
    local who=${1:-${0##*/}}
    if [ "$(id -u)" != 0 ]; then
        echo "$who: skipped: needs root for network namespaces"
        exit 77
    fi
    if ! command -v ip >/dev/null || ! ip netns list >/dev/null 2>&1; then
        echo "$who: skipped: no 'ip netns' here (iproute2)"
        exit 77
    fi
}

# Runs the shell text $1 when the script ends, before the namespaces go (last added runs first).
netns_on_exit() {
    NETNS_EXIT_HOOKS=("$1" "${NETNS_EXIT_HOOKS[@]}")
}

# A fresh tag for names that must not meet another run's: "<pid><random>" in hex.
netns_tag() {
    printf '%x%x' "$$" "$RANDOM"
}

# Makes namespace $1 with loopback up and no IPv6 chatter; it is removed on exit. A namespace that
# cannot be made (no rights in a container) is a reason to skip, not a failure.
netns_add() {
    if ! ip netns add "$1"; then
        echo "${0##*/}: skipped: cannot make the network namespace $1"
        exit 77
    fi
    NETNS_NAMES+=("$1")
    ip netns exec "$1" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    ip -n "$1" link set lo up
}

# Joins namespace $1 (interface $2, address $3 or "-" for none) and namespace $4 (interface $5,
# address $6 or "-") with a veth pair, both ends up. The pair is made inside the namespaces, so it
# never appears in the host's.
netns_link() {
    ip -n "$1" link add "$2" mtu 9000 type veth peer name "$5" mtu 9000 netns "$4"
    [ "$3" = - ] || ip -n "$1" addr add "$3" dev "$2"
    [ "$6" = - ] || ip -n "$4" addr add "$6" dev "$5"
    ip -n "$1" link set "$2" up
    ip -n "$4" link set "$5" up
}

# The usual shape: NS_DRV (VETH_DRV, 198.18.0.1/15) and NS_SIM (VETH_SIM, 198.18.0.2/15).
netns_setup() {
    local tag
    tag=$(netns_tag)
    NS_DRV="${NETNS_PREFIX:-ls}drv-$tag"
    NS_SIM="${NETNS_PREFIX:-ls}sim-$tag"
    VETH_DRV="vd$tag"
    VETH_SIM="vs$tag"
    netns_add "$NS_DRV"
    netns_add "$NS_SIM"
    netns_link "$NS_DRV" "$VETH_DRV" "${NETNS_DRV_ADDR:-198.18.0.1/15}" "$NS_SIM" "$VETH_SIM" 198.18.0.2/15
}

# Starts a command in the background and remembers it for the clean-up.
netns_background() {
    "$@" &
    NETNS_PIDS+=("$!")
}

# Runs a command to its end in the background and waits for it, so that a signal to the script
# is handled at once instead of after the command; returns the command's status.
netns_foreground() {
    local pid status=0
    "$@" &
    pid=$!
    wait "$pid" || status=$?
    return "$status"
}

# Stops one process started with netns_background and waits for it to end.
netns_stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Ends every process inside namespace $1: TERM, up to two seconds' grace, then KILL.
netns_kill_all_in() {
    local pids i
    pids=$(ip netns pids "$1" 2>/dev/null) || return 0
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086 # one word per pid
    kill -TERM $pids 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
        [ -n "$(ip netns pids "$1" 2>/dev/null)" ] || return 0
        sleep 0.1
    done
    pids=$(ip netns pids "$1" 2>/dev/null) || return 0
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

netns_cleanup() {
    local hook pid ns
    for hook in "${NETNS_EXIT_HOOKS[@]}"; do
        eval "$hook" || true
    done
    NETNS_EXIT_HOOKS=()
    for pid in "${NETNS_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for ns in "${NETNS_NAMES[@]}"; do
        netns_kill_all_in "$ns"
    done
    for pid in "${NETNS_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    NETNS_PIDS=()
    for ns in "${NETNS_NAMES[@]}"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    NETNS_NAMES=()
}

# A signal ends the script through its exit trap, with the shell's usual status for that signal.
trap netns_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Files shown, each under its name, when a check fails.
NETNS_FAIL_FILES=()

# Reports a failed check with the files of NETNS_FAIL_FILES and ends the script with 1.
netns_fail() {
    local file
    echo "FAIL: $*"
    for file in "${NETNS_FAIL_FILES[@]}"; do
        echo "--- ${file##*/}"
        cat "$file" 2>/dev/null || true
    done
    exit 1
}

# Waits up to $2 seconds for the text $1 to appear in file $3.
netns_wait_for_text() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -q -- "$1" "$3" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to $3 seconds until the text $1 occurs on at least $2 lines of file $4.
netns_wait_for_count() {
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        [ "$(grep -c -- "$1" "$4" 2>/dev/null || true)" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
