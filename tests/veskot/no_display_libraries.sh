#!/usr/bin/env bash
# A script run loads no display or sound library: the script arrives on a pipe, and once it
# has loaded a form, painted it and written a shot, the process's own map is read while it
# waits for the next line.
#   no_display_libraries.sh VESKOT FORM
set -euo pipefail
veskot=$1
form=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

coproc V { exec "$veskot" script -; }
in=${V[1]}
out=${V[0]}
pid=$V_PID
{
    echo "load $form"
    echo 'set Date1.Text "12/25/1995 9:05:07 pm"'
    echo "shot $work/screen.png"
    echo "get Date1.Text"
} >&"$in"
read -r -t 30 shown <&"$out"
echo "the script shows: $shown"
maps=$(cat "/proc/$pid/maps")
exec {in}>&-
wait "$pid"
[ -s "$work/screen.png" ] || { echo "no shot written"; exit 1; }
grep -q "libc\.so" <<<"$maps" || { echo "the map reads wrong"; exit 1; }
found=$(grep -oE "(libSDL2|libX11|libwayland|libpulse|libasound|libdbus)[^/ ]*" <<<"$maps" |
    sort -u || true)
if [ -n "$found" ]; then
    echo "a script run maps display or sound libraries:" $found
    exit 1
fi
echo "no display or sound library mapped"
