#!/usr/bin/env bash
# check_deb.sh CPACK BUILD_DIR SCRATCH: builds the Debian package of the build with cpack,
# checks its name and run-time Depends, unpacks it into a scratch root (dpkg -x) and runs
# its veskot on a script from there.
set -euo pipefail
cpack=$1 build=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/root"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" ||
    { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/veskot_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no veskot_VERSION_ARCH.deb in $scratch"; ls "$scratch"; exit 1; }
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libsdl2 libfreetype libfontconfig libpng fontconfig xfonts-75dpi \
    fonts-dejavu-core fonts-wine; do
    [[ "$depends" == *"$wanted"* ]] || { echo "FAIL: Depends lacks $wanted: $depends"; exit 1; }
done

dpkg -x "$deb" "$scratch/root"
veskot="$scratch/root/usr/bin/veskot"
printf 'load\nclock 1995-01-01 12:00:00\nnew Date1\nset Date1.Text "1/1/1995 21:05:07"\nget Date1.Text\n' \
    >"$scratch/check.vsk"
cd "$scratch"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$veskot" script check.vsk)
[ "$out" = '"Sun 1/01/95 9:05:07 PM"' ] || { echo "FAIL: the packaged veskot printed: $out"; exit 1; }
[ -f "$scratch/root/usr/share/man/man1/veskot.1" ] || { echo "FAIL: no manual page"; exit 1; }
echo "$(basename "$deb") runs a script from $scratch/root; Depends: $depends"
