# Helpers for running the lanseeker window inside a private namespace on a private X display:
# start the display, find windows by size, click at window-relative points, photograph.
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

# Clicks at (x, y) relative to window $1.
app_click() {
    app_x xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Saves the whole screen to $1.
app_screenshot() {
    app_x import -window root "$1"
}
