# common.sh - sourced by the project's commands: the Debian packages VESKOT needs, their
# installation when missing, and the CMake build of one build folder.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

PACKAGES=(
    cmake ninja-build g++ pkg-config
    libfreetype-dev libfontconfig-dev fontconfig libpng-dev
    libgtest-dev libcli11-dev libsdl2-dev
    fonts-wine xfonts-75dpi fonts-dejavu-core
    xvfb xauth xdotool
    clang libclang-rt-14-dev
)

# What the benchmarks need besides (./scripts/bench): Google Benchmark, the peers they are
# measured against, and callgrind.
BENCH_PACKAGES=(libbenchmark-dev qtbase5-dev libicu-dev valgrind)

# What making the pictures in docs/ needs besides (./scripts/pictures): Python enlarges them.
PICTURE_PACKAGES=(python3)

# ensure_packages [PACKAGE...]: installs every missing package of the list (PACKAGES when
# none is named) as root, or names the command to run (otherwise).
ensure_packages() {
    local wanted=("$@") missing=() p
    [ $# -eq 0 ] && wanted=("${PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "VESKOT needs these Debian packages. Install them as root with:" >&2
        echo "    apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# build DIR [CMAKE OPTIONS...]: configures and builds the folder DIR under the root.
build() {
    local dir="$ROOT/$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

# build_target DIR TARGET: builds one target of the folder DIR (configured as by build).
build_target() {
    cmake -S "$ROOT" -B "$ROOT/$1" -G Ninja >/dev/null
    cmake --build "$ROOT/$1" --target "$2"
}

# build_fuzz: configures build-fuzz with clang and builds the fuzz targets only.
build_fuzz() {
    cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DVESKOT_FUZZ=ON -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ROOT/build-fuzz" --target fuzz_targets
}
