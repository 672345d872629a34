# Helpers for scripts run with sudo: work in the user's checkout as the user who called sudo
# (SUDO_UID/SUDO_GID), so nothing there ends up owned by root. Source it.

# The invoking user's uid when this is root started through sudo by someone else; else empty.
invoker_uid() {
    if [ "$(id -u)" = 0 ] && [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" != 0 ]; then
        echo "$SUDO_UID"
    fi
}

# Runs the command as the invoking user (with that user's groups and home where the system
# knows the user), or unchanged when there is none.
as_invoker() {
    local uid
    uid=$(invoker_uid)
    if [ -z "$uid" ]; then
        "$@"
        return
    fi
    local gid=${SUDO_GID:-$uid} groups=--clear-groups home
    if home=$(getent passwd "$uid" | cut -d: -f6) && [ -n "$home" ]; then
        groups=--init-groups
    else
        home=${HOME:-/}
    fi
    setpriv --reuid="$uid" --regid="$gid" "$groups" env HOME="$home" "$@"
}

# Gives the paths back to the invoking user (a build folder that an earlier root run left, a
# screenshot taken as root); nothing happens without one.
invoker_own() {
    local uid
    uid=$(invoker_uid)
    [ -n "$uid" ] || return 0
    chown -R "$uid:${SUDO_GID:-$uid}" "$@"
}
