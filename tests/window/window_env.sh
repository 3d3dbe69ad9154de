# window_env.sh - sourced by the window tests: a scratch folder in $work, removed at the end.
# The window's system libraries (X11, D-Bus, loaded by SDL) keep memory to the end of the
# process; the leak check belongs to the rest of the suite, not to them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waits for the window named VESKOT of the process PID, whose output goes to OUT, to show
# (thirty seconds at most) and puts its id in $wid. A process that ends first, or a window
# that does not show, fails the test with what the process printed.
wait_for_window() { # PID OUT
    local pid=$1 out=$2
    for _ in $(seq 600); do
        wid=$(xdotool search --name "VESKOT" 2> /dev/null | head -n 1) || true
        if [ -n "$wid" ]; then
            sleep 0.3
            return 0
        fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2> /dev/null; then
        echo "no window after 30 s; the program printed:"
        kill "$pid"
    else
        echo "the program ended before its window showed; it printed:"
    fi
    cat "$out"
    exit 1
}
