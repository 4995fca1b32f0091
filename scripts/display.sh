# The one place where the scripts get a runtime directory and a virtual X display.
# Sourced, not run; scripts/virtual-display is the command that uses it.

# Qt and D-Bus want a private runtime directory; a bare shell, a container or CI may have none.
# Uses DIR when given (kept), else a new temporary one (removed by remove_own_runtime_dir).
ensure_runtime_dir() {
    [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && return 0
    if [ $# -gt 0 ]; then
        XDG_RUNTIME_DIR="$1"
        mkdir -p "$XDG_RUNTIME_DIR"
    else
        XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/ostrevan-runtime.XXXXXX")"
        OWN_RUNTIME_DIR="$XDG_RUNTIME_DIR"
    fi
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
}

remove_own_runtime_dir() {
    [ -n "${OWN_RUNTIME_DIR:-}" ] && rm -rf "$OWN_RUNTIME_DIR"
    OWN_RUNTIME_DIR=
}

# Starts Xvfb on the first free display from OSTREVAN_FIRST_DISPLAY (99, as xvfb-run does) on
# and exports DISPLAY. The server never resets: by default Xvfb resets when its last client
# leaves, and a short-lived client leaving just as the program connects would drop the
# program's connection with it. Its error output goes to VIRTUAL_DISPLAY_LOG, which holds only
# the server that runs: the complaints of one that found its number taken are dropped.
start_virtual_display() {
    local first="${OSTREVAN_FIRST_DISPLAY:-99}" number ready
    VIRTUAL_DISPLAY_LOG="$(mktemp "${TMPDIR:-/tmp}/ostrevan-xvfb.XXXXXX.log")"
    ready="$(mktemp "${TMPDIR:-/tmp}/ostrevan-xvfb.XXXXXX.ready")"
    for ((number = first; number < first + 100; number++)); do
        [ -e "/tmp/.X$number-lock" ] && continue
        # Xvfb writes the display number to -displayfd once it accepts connections, and exits
        # at once when another server holds the number.
        : >"$ready"
        Xvfb ":$number" -noreset -nolisten tcp -screen 0 1280x1024x24 -displayfd 3 \
            3>"$ready" 2>"$VIRTUAL_DISPLAY_LOG" &
        VIRTUAL_DISPLAY_PID=$!
        local wait
        for ((wait = 0; wait < 200; wait++)); do
            [ -s "$ready" ] && break
            kill -0 "$VIRTUAL_DISPLAY_PID" 2>/dev/null || break
            sleep 0.05
        done
        if [ "$(head -n1 "$ready" 2>/dev/null)" = "$number" ]; then
            rm -f "$ready"
            export DISPLAY=":$number"
            unset WAYLAND_DISPLAY
            return 0
        fi
        kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null
        wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null
    done
    rm -f "$ready"
    echo "No virtual display could start from :$first to :$((first + 99)); Xvfb said:" >&2
    tail -n 20 "$VIRTUAL_DISPLAY_LOG" >&2
    return 1
}

stop_virtual_display() {
    [ -n "${VIRTUAL_DISPLAY_PID:-}" ] || return 0
    kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null
    wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null
    VIRTUAL_DISPLAY_PID=
}
