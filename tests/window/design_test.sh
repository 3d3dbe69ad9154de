#!/usr/bin/env bash
# The design environment in a real window under Xvfb (veskot run FORM --design), driven by
# xdotool's keys: Ctrl+S creates a form file that was not there; F5 runs the form (an Up on
# its first field changes the value), Ctrl+Break returns to design mode and the file Ctrl+S
# writes then is the one written before the run; Alt+F4 with unsaved changes asks to save
# them, and each answer does its part. A finished program's control-menu box opens the
# system menu, whose Close (or a double click on the box) closes the window, as Alt+F4 does.
#   design_test.sh VESKOT DEMO_FORM   (run by xvfb-run)
set -euo pipefail
veskot=$1
demo=$2
# shellcheck source=window_env.sh
source "$(dirname "$0")/window_env.sh"
life=20000 # ms: a window still open then closes by itself, unasked

pid=""
open_window() { # FORM [--design]: starts veskot run on it and waits for its window
    "$veskot" run "$@" --scale 1 --exit-after $life > "$work/out.txt" 2>&1 &
    pid=$!
    wait_for_window $pid "$work/out.txt"
}
keys() { # KEY...: one after the other, with time for the window to take each
    for key in "$@"; do
        # A key that closes the window leaves xdotool nothing to send its release to, and the
        # server would keep the key down for the next window: it is released there too (the
        # server drops the release of a key that is up).
        xdotool search --name "VESKOT" key --window %1 "$key" 2> /dev/null || true
        xdotool keyup "$key" 2> /dev/null || true
        sleep 0.4
    done
}
closes_soon() { # the window's process ends within two seconds (long before $life)
    for _ in $(seq 20); do
        kill -0 "$pid" 2> /dev/null || { wait "$pid"; return 0; }
        sleep 0.1
    done
    echo "the window did not close"
    return 1
}
stays_open() {
    sleep 1
    kill -0 "$pid" 2> /dev/null || { echo "the window closed"; cat "$work/out.txt"; return 1; }
    kill "$pid"
    wait "$pid" || true
}

echo "== a new file: Ctrl+S creates it, Alt+F4 without changes closes at once"
open_window "$work/new.frm" --design
keys ctrl+s
grep -q "^Begin Form Form1" "$work/new.frm" || { echo "no form file written"; exit 1; }
keys alt+F4
closes_soon

echo "== F5 runs the form, Up changes its value, Ctrl+Break keeps the design-time values"
cp "$demo" "$work/demo.frm"
open_window "$work/demo.frm" --design
keys ctrl+s
cp "$work/demo.frm" "$work/designed.frm"
keys F5 Up ctrl+Pause
rm "$work/demo.frm"
keys ctrl+s # in design mode again: the file is written anew
keys alt+F4
closes_soon
# Form_Load's value, then the one Up gave it (the program's WIN.INI: month first)
grep -q 'Date1: Text "Mon 12/25/95 9:05:07 PM"' "$work/out.txt"
grep -q 'Date1: Text "Tue 12/26/95 9:05:07 PM"' "$work/out.txt" || {
    cat "$work/out.txt"
    exit 1
}
cmp "$work/designed.frm" "$work/demo.frm"

echo "== Delete, then Alt+F4 asks: Cancel keeps the window, No closes, Yes saves"
answer() { # KEYS-THAT-ANSWER... : deletes the selected control (Date1) and closes
    cp "$work/designed.frm" "$work/demo.frm"
    open_window "$work/demo.frm" --design
    keys Delete alt+F4 "$@"
}
echo "   Cancel (Escape)"
answer Escape
stays_open
cmp "$work/designed.frm" "$work/demo.frm"
echo "   No (Tab to the second button, Space)"
answer Tab space
closes_soon
cmp "$work/designed.frm" "$work/demo.frm"
echo "   Yes (Enter: the default button)"
answer Return
closes_soon
if grep -q "Begin DateEdit Date1$" "$work/demo.frm"; then
    echo "the saved file still has the deleted Date1"
    exit 1
fi
grep -q "Begin DateEdit Date2" "$work/demo.frm"
echo "== the control-menu box: Close, a double click, Escape; Alt+F4 in a finished program"
# The form stands at 20,20: one pixel of border, then the box of the 19-pixel title bar.
box="mousemove --window %1 29 29"
mouse() { xdotool search --name "VESKOT" "$@" 2> /dev/null || true; sleep 0.4; }
open_window "$demo"
mouse $box click 1
mouse mousemove --window %1 45 48 click 1 # Close, the menu's item under the box
closes_soon
open_window "$demo"
mouse $box click --repeat 2 --delay 100 1
closes_soon
open_window "$demo"
mouse $box click 1
keys Escape
stays_open
open_window "$demo"
keys alt+F4
closes_soon
echo "all passed"
