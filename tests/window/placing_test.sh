#!/usr/bin/env bash
# Placing controls in the design environment under Xvfb, driven by xdotool's mouse: a drag of
# the selected control by one grid step and of its bottom right handle leaves the handles on
# grid dots (multiples of 120 twips); an enumeration chosen from its drop-down list changes
# the control and its row; a refused value shows the message box and keeps the old value; Ctrl+S
# after the drags writes the snapped Left, Top, Width and Height into the form file.
#   placing_test.sh VESKOT PNG_REGION_EQUAL PNG_PIXELS DEMO_FORM   (run by xvfb-run)
set -euo pipefail
veskot=$1
equal=$2
pixels=$3
form=$4
# shellcheck source=window_env.sh
source "$(dirname "$0")/window_env.sh"

# At scale 1 the screen is the window: the toolbox at 8,20 moves the form's client area to
# 83,40; the property window's client area starts at 573,40 (its rows 14 pixels high under a
# 20-pixel settings box). Date1 is at 192,16 in the form, 272 x 24 (demo.frm's twips / 15).
x0=83
y0=40
px=573
alignment_y=$(( y0 + 20 + 1 * 14 + 7 )) # the second row: (About), Alignment ...

design() { # SHOT [xdotool actions...]: the design environment on the demo form
    local shot=$1
    shift
    "$veskot" run "${design_form:-$form}" --design --scale 1 --exit-after 6000 --shot "$shot" \
        > "$work/out.txt" 2>&1 &
    local pid=$!
    wait_for_window $pid "$work/out.txt"
    for action in "$@"; do
        eval "$action"
        sleep 0.3
    done
    wait $pid
}
drag() { # FROM-X FROM-Y TO-X TO-Y, in steps so the window sees the motion
    echo "xdotool mousemove --window \$wid $1 $2 mousedown 1 sleep 0.1 \
          mousemove --window \$wid $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )) sleep 0.1 \
          mousemove --window \$wid $3 $4 sleep 0.1 mouseup 1"
}
click() { echo "xdotool mousemove --window \$wid $1 $2 click 1"; }
black() { # SHOT X,Y...: each pixel is black
    local shot=$1
    shift
    for p in "$@"; do
        [ "$("$pixels" "$shot" "$p")" = "#000000" ] || { echo "no handle at $p"; exit 1; }
    done
}

# One step right (a drag of 9 pixels snaps to 8), then the bottom right handle 23 left and
# 9 down: the right edge snaps from 449 to 448, the bottom from 49 to 48. Then the Alignment
# row is selected, so that every run below ends with the same row selected.
moves=(
    "$(drag $(( x0 + 300 )) $(( y0 + 28 )) $(( x0 + 309 )) $(( y0 + 28 )))"
    "$(drag $(( x0 + 472 )) $(( y0 + 40 )) $(( x0 + 449 )) $(( y0 + 49 )))"
    "$(click $(( px + 40 )) $alignment_y)"
)

echo "== a drag by a grid step and by the corner handle: the handles on grid dots"
design "$work/placed.png" "${moves[@]}"
cat "$work/out.txt"
# Handles centred on 200,16 (top left), 448,48 (bottom right) and 324,48 (bottom middle):
# Left 3000, Top 240, Width 3720, Height 480 twips. Each 6 x 6 square is black off the dot.
black "$work/placed.png" "$(( x0 + 200 + 2 )),$(( y0 + 16 + 2 ))" \
    "$(( x0 + 448 - 2 )),$(( y0 + 48 - 2 ))" "$(( x0 + 324 + 2 )),$(( y0 + 48 + 2 ))"
# Not where they were: the old top left corner (192,16) shows the form and its grid dot.
[ "$("$pixels" "$work/placed.png" "$(( x0 + 192 - 2 )),$(( y0 + 16 + 2 ))")" != "#000000" ] || {
    echo "a handle stayed at the old corner"
    exit 1
}

control="$(( x0 + 200 )) $(( y0 + 16 )) 248 32"
row="$px $(( alignment_y - 7 )) 229 14"
echo "== an enumeration chosen from its list: 1 - Right Justify"
design "$work/chosen.png" "${moves[@]}" \
    "$(click $(( px + 222 )) $alignment_y)" \
    "$(click $(( px + 100 + 1 + 20 )) $(( alignment_y + 7 + 1 + 14 + 7 )))"
# shellcheck disable=SC2086
if "$equal" "$work/chosen.png" "$work/placed.png" $control > /dev/null ||
    "$equal" "$work/chosen.png" "$work/placed.png" $row > /dev/null; then
    echo "the control or its row is unchanged"
    exit 1
fi

# Without the message box the second Return would step the row's value: the pictures differ.
echo "== a refused value (Alignment 7): the message box, then the old value"
design "$work/refused.png" "${moves[@]}" \
    "xdotool type --window \$wid 7" "xdotool key --window \$wid Return" \
    "xdotool key --window \$wid Return"
# shellcheck disable=SC2086
"$equal" "$work/refused.png" "$work/placed.png" $control
# shellcheck disable=SC2086
"$equal" "$work/refused.png" "$work/placed.png" $row
echo "== Ctrl+S after the drags: the form file holds the snapped place and size"
cp "$form" "$work/placed.frm"
design_form="$work/placed.frm" design "$work/saved.png" "${moves[@]}" \
    "xdotool key --window \$wid ctrl+s"
date1=$(sed -n '/Begin DateEdit Date1/,/End/p' "$work/placed.frm")
for expected in "Left = 3000" "Top = 240" "Width = 3720" "Height = 480"; do
    name=${expected%% =*}
    value=$(echo "$date1" | grep -m1 -E "^\s*$name\s*=" | sed -E 's/.*=\s*//; s/[^0-9-].*//')
    [ "$name = $value" = "$expected" ] || { echo "saved $name = $value, not ${expected#*= }"; exit 1; }
done
echo "placing test passed"
