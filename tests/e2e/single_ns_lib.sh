# One private network namespace holding a veth pair whose first end has 198.18.0.1/15: an adapter
# for start-up tests that need no peer. Source it and call single_ns_setup NAME IF0 IF1; remove
# the namespace with `ip netns del "$SINGLE_NS"` in the exit trap.

single_ns_setup() {
    SINGLE_NS="$1-$(printf '%x%x' "$$" "$RANDOM")"
    ip netns add "$SINGLE_NS"
    ip -n "$SINGLE_NS" link set lo up
    ip -n "$SINGLE_NS" link add "$2" type veth peer name "$3"
    ip -n "$SINGLE_NS" addr add 198.18.0.1/15 dev "$2"
    ip -n "$SINGLE_NS" link set "$2" up
    ip -n "$SINGLE_NS" link set "$3" up
}
