# window_env.sh - sourced by the window tests: a scratch folder in $work, removed at the end.
# The window's system libraries (X11, D-Bus, loaded by SDL) keep memory to the end of the
# process; the leak check belongs to the rest of the suite, not to them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waits for the window named VESKOT to show (ten seconds at most) and puts its id in $wid.
wait_for_window() {
    for _ in $(seq 200); do
        xdotool search --name "VESKOT" > /dev/null 2>&1 && break
        sleep 0.05
    done
    wid=$(xdotool search --name "VESKOT" | head -n 1)
    sleep 0.3
}
