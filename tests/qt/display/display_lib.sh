# Shared steps of the tests that drive the window on an X display with a window manager,
# as a user does: keys and clicks through xdotool. Sourced; the caller runs under
# xvfb-run and sets `program`.
set -euo pipefail

work=$(mktemp -d)
wm=
app=
finish() {
    [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_window_manager() {
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
}

# Starts the program in `work` with the given arguments and waits for "Lumvex 3".
start_program() {
    (cd "$work" && exec "$program" "$@") &
    app=$!
    form=$(xdotool search --sync --onlyvisible --name '^Lumvex 3$' | head -1)
    xdotool windowactivate --sync "$form"
    sleep 0.5
}

# Waits until the active window is another than $1 and prints it.
other_active() {
    for _ in $(seq 100); do
        local now
        now=$(xdotool getactivewindow 2>/dev/null || true)
        if [[ -n "$now" && "$now" != "$1" ]]; then
            echo "$now"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Visible windows of the program that the window manager does not frame: menus and lists.
popups() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && echo "$id"
    done
    return 0
}

# Succeeds once the program has ended, within $1 tenths of a second.
ends_within() {
    for _ in $(seq "$1"); do
        kill -0 "$app" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
