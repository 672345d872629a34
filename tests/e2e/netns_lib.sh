# Two private network namespaces joined by a veth pair (198.18.0.1/15 and 198.18.0.2/15), for the
# end-to-end tests and the capture benchmark. Source it, call netns_setup, and make sure
# netns_cleanup runs on every exit (trap). Nothing here touches the host's namespace.

netns_setup() {
    local tag
    tag=$(printf '%x%x' "$$" "$RANDOM")
    # NETNS_PREFIX tells apart the namespaces of runs started by different people at once.
    NS_DRV="${NETNS_PREFIX:-ls}drv-$tag"
    NS_SIM="${NETNS_PREFIX:-ls}sim-$tag"
    VETH_DRV="vd$tag"
    VETH_SIM="vs$tag"
    NETNS_PIDS=()
    ip netns add "$NS_DRV"
    ip netns add "$NS_SIM"
    # Made inside the namespaces, so the pair never appears in the host's namespace.
    ip -n "$NS_DRV" link add "$VETH_DRV" mtu 9000 type veth peer name "$VETH_SIM" mtu 9000 netns "$NS_SIM"
    local ns
    for ns in "$NS_DRV" "$NS_SIM"; do
        # No IPv6 chatter on the wire under test.
        ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
        ip -n "$ns" link set lo up
    done
    ip -n "$NS_DRV" addr add 198.18.0.1/15 dev "$VETH_DRV"
    ip -n "$NS_SIM" addr add 198.18.0.2/15 dev "$VETH_SIM"
    ip -n "$NS_DRV" link set "$VETH_DRV" up
    ip -n "$NS_SIM" link set "$VETH_SIM" up
}

# Starts a command in the background and remembers it for netns_cleanup.
netns_background() {
    "$@" &
    NETNS_PIDS+=("$!")
}

netns_cleanup() {
    local pid
    for pid in "${NETNS_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    for pid in "${NETNS_PIDS[@]:-}"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    [ -n "${NS_DRV:-}" ] && ip netns del "$NS_DRV" 2>/dev/null || true
    [ -n "${NS_SIM:-}" ] && ip netns del "$NS_SIM" 2>/dev/null || true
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
