# Helpers for running the lanseeker window inside a private namespace on a private X display:
# start the display, find windows by size, click at window-relative points, photograph, compare
# parts of a window and look at the stacking order.
# Source after netns_lib.sh; everything runs inside $NS_DRV.

# Starts Xvfb inside the namespace and sets APP_DISPLAY (":N").
app_start_display() {
    local displayfile=$1
    netns_background ip netns exec "$NS_DRV" Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp \
        3>"$displayfile" 2>/dev/null
    local i
    for ((i = 0; i < 100; i++)); do
        [ -s "$displayfile" ] && break
        sleep 0.1
    done
    [ -s "$displayfile" ] || { echo "Xvfb did not start"; return 1; }
    APP_DISPLAY=":$(head -n1 "$displayfile")"
}

# Runs a command inside the app's namespace on the private display.
app_x() {
    ip netns exec "$NS_DRV" env DISPLAY="$APP_DISPLAY" "$@"
}

# The visible window of exactly W x H pixels (empty when none).
app_window_of_size() {
    local want="$1x$2" id geometry
    for id in $(app_x xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        geometry=$(app_x xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
        if [ "$geometry" = "$want" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Waits up to $3 seconds for a window of W x H; prints its id.
app_wait_window() {
    local i id
    for ((i = 0; i < $3 * 10; i++)); do
        id=$(app_window_of_size "$1" "$2") && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for a visible window titled exactly $1 (a message dialog carries its
# caption as title); prints its id.
app_wait_titled_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id=$(app_x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$id" ] && {
            echo "$id"
            return 0
        }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds until no visible window is titled exactly $1.
app_wait_titled_window_gone() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ -z "$(app_x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# Clicks at (x, y) relative to window $1.
app_click() {
    app_x xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Saves the whole screen to $1.
app_screenshot() {
    app_x import -window root "$1"
}

# Waits up to $3 seconds until no visible window of W x H is left.
app_wait_window_gone() {
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        app_window_of_size "$1" "$2" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# A digest of the pixels of window $1 in the rectangle at ($2, $3) of $4 x $5.
app_region_digest() {
    app_x import -window "$1" -crop "$4x$5+$2+$3" +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Waits up to $8 seconds until the rectangle ($2, $3, $4 x $5) of window $1 shows ($6 "is") or
# no longer shows ($6 "not") the pixels of digest $7.
app_wait_region() {
    local now i
    for ((i = 0; i < $8 * 10; i++)); do
        now=$(app_region_digest "$1" "$2" "$3" "$4" "$5")
        case $6 in
        is) [ "$now" = "$7" ] && return 0 ;;
        not) [ "$now" != "$7" ] && return 0 ;;
        esac
        sleep 0.1
    done
    return 1
}

# The display's top-level windows, top-most first, as decimal ids (without a window manager they
# are the root window's children).
app_stacking_order() {
    local id
    for id in $(app_x xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-fA-F]*\) .*/\1/p'); do
        printf '%d\n' "$id"
    done
}

# True when window $1 lies above window $2.
app_is_above() {
    local id
    for id in $(app_stacking_order); do
        [ "$id" = "$1" ] && return 0
        [ "$id" = "$2" ] && return 1
    done
    return 1
}
