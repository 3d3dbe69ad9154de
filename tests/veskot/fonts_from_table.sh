#!/usr/bin/env bash
# A script run that paints a form takes its fonts from the strike table: fontconfig is never
# set up, so none of its caches is mapped, and no font file is open. The script arrives on a
# pipe; once the form is loaded and painted, the process's own map and files are read while
# it waits for the next line.
#   fonts_from_table.sh VESKOT FORM
set -euo pipefail
coproc V { exec "$1" script -; }
pid=$V_PID
printf 'load %s\nget Date1.Text\n' "$2" >&"${V[1]}"
read -r -t 30 shown <&"${V[0]}"
echo "the script shows: $shown"
maps=$(cat "/proc/$pid/maps")
files=$(ls -l "/proc/$pid/fd")
exec {V[1]}>&-
wait "$pid"
grep -q "libc\.so" <<<"$maps" || { echo "the map reads wrong"; exit 1; }
found=$( (grep -oE "[^ ]*fontconfig/[^ ]*\.cache-[0-9]+" <<<"$maps";
          grep -oE "/[^ ]*\.(fon|pcf\.gz|ttf)$" <<<"$files") | sort -u || true)
if [ -n "$found" ]; then
    echo "a painted form set up fontconfig or read font files:" $found
    exit 1
fi
echo "fonts from the table alone"
