#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR SCRATCH: installs the build into a fresh prefix under
# SCRATCH and, from a folder outside both, runs the installed command as a user would: a
# script from the installed examples, the headless demo, and the manual page.
set -euo pipefail
cmake=$1 build=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
prefix="$scratch/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
cd "$scratch/elsewhere"

script="$prefix/share/veskot/examples/typing.vsk"
[ -f "$script" ] || { echo "FAIL: the examples are not installed under share/veskot"; exit 1; }
[ -f "$prefix/share/veskot/help/veskot_hlp.txt" ] || { echo "FAIL: no help source"; exit 1; }
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/veskot" script "$script")
[ -n "$out" ] || { echo "FAIL: the installed veskot printed nothing for $script"; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/veskot" demo --headless --png tour.png >tour.txt
[ -s tour.png ] || { echo "FAIL: the headless demo wrote no tour.png"; exit 1; }

page="$prefix/share/man/man1/veskot.1"
[ -f "$page" ] || { echo "FAIL: no manual page at $page"; exit 1; }
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: the manual page has faults:"; echo "$warnings"; exit 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" ||
        { echo "FAIL: the manual page does not read"; exit 1; }
fi
echo "installed veskot runs from $PWD"
