#!/usr/bin/env bash
# The demo form run in a real window under Xvfb (veskot run FORM --ini WIN.INI), driven by
# xdotool: the window opens showing at once the four values its Form_Load gives, as the
# headless screen shows them for the same form and WIN.INI; a click on the first control's
# day and a held spin button change its value on screen and the status line under the form;
# at rest the window shows no new frame, and a step shows one.
#   window_test.sh VESKOT PNG_REGION_EQUAL DEMO_FORM   (run by xvfb-run)
set -euo pipefail
veskot=$1
equal=$2
form=$3
# shellcheck source=window_env.sh
source "$(dirname "$0")/window_env.sh"

# The form's client area on the screen (the host places the form at 20,20: one pixel of
# border and a 19-pixel title bar) and Date1's place in it, from the form file's twips.
twips() { grep -m1 -E "^\s*$1\s*=" "$2" | sed -E 's/.*=\s*//; s/[^0-9-].*//'; }
client_w=$(( $(twips ClientWidth "$form") / 15 ))
client_h=$(( $(twips ClientHeight "$form") / 15 ))
date1=$(sed -n '/Begin DateEdit Date1/,/End/p' "$form")
left=$(( $(twips Left <(echo "$date1")) / 15 ))
top=$(( $(twips Top <(echo "$date1")) / 15 ))
width=$(( $(twips Width <(echo "$date1")) / 15 ))
x0=21
y0=40
# The status line: 4 pixels under the form's lower border, as wide as the form.
status_y=$(( y0 + client_h + 1 + 4 + 2 ))

# One WIN.INI for the window and the headless screen, so that neither depends on the
# settings a program starts with.
cat > "$work/win.ini" <<'INI'
[intl]
iDate=1
sShortDate=dd/MM/yy
iTime=0
sTime=:
s1159=AM
s2359=PM
INI

# The headless screen of the same form under the same settings: its Form_Load runs there too.
{
    grep -E '^[A-Za-z0-9]+=' "$work/win.ini" | sed -E 's/^([^=]+)=(.*)$/ini intl \1 "\2"/'
    echo "load $form"
    echo "shot $work/reference.png"
} > "$work/reference.vsk"
"$veskot" script "$work/reference.vsk"

# Runs the form in a window with the options (a string of words), its output in $out, and
# once the window appears ($wid, its process $pid) the actions.
run_in_window() { # "OPTIONS" [xdotool actions after the window appears...]
    local options=$1
    shift
    out=$work/out.txt
    # shellcheck disable=SC2086
    "$veskot" run "$form" --ini "$work/win.ini" $options > "$out" 2>&1 &
    pid=$!
    wait_for_window $pid "$out"
    for action in "$@"; do eval "$action"; done
    wait $pid
}

echo "== the window opens with the four values of Form_Load, as the headless screen shows them"
run_in_window "--scale 1 --exit-after 1500 --shot $work/opened.png"
grep -q "window open" "$work/out.txt" || { cat "$work/out.txt"; exit 1; }
grep "window open" "$work/out.txt"
"$equal" "$work/opened.png" "$work/reference.png" $x0 $y0 $client_w $client_h

echo "== a click and a held spin button change the value on screen and the status line"
day_x=$(( x0 + left + 1 + 40 ))          # the day field of "Mon 25/12/95 ..."
spin_x=$(( x0 + left + width - 8 ))      # the upper spin button
field_y=$(( y0 + top + 6 ))
spin_y=$(( y0 + top + 4 ))
run_in_window "--scale 1 --exit-after 6000 --shot $work/changed.png" \
    "xdotool mousemove --window \$wid $day_x $field_y click 1; sleep 0.3;" \
    "xdotool mousemove --window \$wid $spin_x $spin_y mousedown 1; sleep 1; xdotool mouseup 1"
cat "$work/out.txt"
# The click selects the day and the held button steps it at least three times (the press,
# after 250 ms, then every 100 ms).
[ "$(grep -c '^Date1: Text "' "$work/out.txt")" -ge 5 ] || { echo "too few steps"; exit 1; }
if "$equal" "$work/changed.png" "$work/opened.png" $((x0 + left)) $((y0 + top)) $width 20 > /dev/null; then
    echo "the first control looks the same after the clicks"
    exit 1
fi
if "$equal" "$work/changed.png" "$work/opened.png" $x0 $status_y $client_w 16 > /dev/null; then
    echo "the status line looks the same after the clicks"
    exit 1
fi

echo "== at rest the window shows no frame; a step shows one"
# Frames are counted once the window has settled, over 5 idle seconds, after a click on the
# day (a paint, maybe more) and after Up (one paint: one frame).
run_in_window "--scale 2 --print-frames --exit-after 12000" '
    frames() { grep -c "^frame " "$out" || true; }
    sleep 0.5
    settled=$(frames)
    sleep 5
    rested=$(frames)
    xdotool mousemove --window $wid '"$(( 2 * day_x )) $(( 2 * field_y ))"' click 1
    sleep 0.5
    clicked=$(frames)
    xdotool key Up
    sleep 0.5
    stepped=$(frames)
    echo "frames: $settled once shown, $rested after 5 idle seconds," \
         "$clicked after a click, $stepped after a step" >&2
    [ "$settled" -ge 1 ] && [ "$rested" -eq "$settled" ] && [ "$clicked" -gt "$rested" ] &&
        [ "$stepped" -eq $(( clicked + 1 )) ] || { kill $pid; exit 1; }'
grep -q '^Date1: Text' "$work/out.txt" || { cat "$work/out.txt"; exit 1; }
echo "window test passed"
