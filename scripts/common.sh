# common.sh - sourced by the project's commands: the Debian packages VESKOT needs, their
# installation when missing, and the CMake build of one build folder.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and running the veskot command needs (./scripts/demo): the toolchain, the
# libraries and the fonts it finds through fontconfig.
DEMO_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libfreetype-dev libfontconfig-dev fontconfig libpng-dev libcli11-dev libsdl2-dev
    xfonts-75dpi fonts-dejavu-core fonts-wine
)

# What the test command needs besides: GoogleTest, the window tests' X server and driver,
# clang with libFuzzer for the fuzz targets, valgrind for the growth probe's shape test
# (callgrind), dpkg-dev for the Debian package and man-db for its manual page.
TEST_PACKAGES=(
    libgtest-dev
    xvfb xauth xdotool
    clang libclang-rt-14-dev
    valgrind
    dpkg-dev man-db
)

# What the benchmarks need besides (./scripts/bench): Google Benchmark and the peers they are
# measured against (callgrind comes with valgrind, one of the test packages).
BENCH_PACKAGES=(libbenchmark-dev qtbase5-dev libicu-dev)

# What making the pictures in docs/ needs besides (./scripts/pictures): the window tests'
# X server and driver for the design environment, and Python to enlarge them.
PICTURE_PACKAGES=(xvfb xauth xdotool python3)

# What the web page needs besides (./scripts/web, and its browser test): Debian's Emscripten,
# the JavaScript parser its optimiser loads, node and npm for the test's browser driver, and
# the browser.
WEB_PACKAGES=(emscripten node-acorn chromium)

# ensure_packages PACKAGE...: installs every missing package of the list as root, or, run
# by another user, prints the one command that installs them and stops.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "VESKOT needs these Debian packages. Install them with:" >&2
        echo "    sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# rerun_as_calling_user "$0" "$@": run as root through sudo, runs the command again as the
# user who called sudo (once the packages are installed), so that what it builds and writes
# belongs to that user; otherwise returns.
rerun_as_calling_user() {
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        exec runuser -u "$SUDO_USER" -- "$@"
    fi
}

# build DIR [CMAKE OPTIONS...]: configures and builds the folder DIR (under the root when
# relative), with warnings as errors.
build() {
    local dir=$1
    [[ $dir == /* ]] || dir="$ROOT/$dir"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DVESKOT_WERROR=ON "$@" >/dev/null
    cmake --build "$dir"
}

# build_target DIR TARGET: builds one target of the folder DIR under the root; without
# GoogleTest the folder is configured without the tests.
build_target() {
    local testing=()
    dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q 'install ok installed' ||
        testing=(-DBUILD_TESTING=OFF)
    cmake -S "$ROOT" -B "$ROOT/$1" -G Ninja "${testing[@]}" >/dev/null
    cmake --build "$ROOT/$1" --target "$2"
}

# build_fuzz: configures build-fuzz with clang and builds the fuzz targets only.
build_fuzz() {
    cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DVESKOT_FUZZ=ON -DVESKOT_WERROR=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        >/dev/null
    cmake --build "$ROOT/build-fuzz" --target fuzz_targets
}

# build_web: the web page in build-web/site/. The tools that run at build time are built
# natively in build-web/host; Debian's Emscripten brings its system libraries compiled.
build_web() {
    cmake -S "$ROOT" -B "$ROOT/build-web/host" -G Ninja -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ROOT/build-web/host" --target rescomp fontstrikes >/dev/null
    # Debian's emcc loads the module acorn from Debian's folder of node modules, where a node
    # installed from elsewhere does not look.
    local acorn
    acorn=$(dpkg -L node-acorn | grep '/acorn/package.json$')
    acorn=${acorn%%$'\n'*}
    export NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}
    emcmake cmake -S "$ROOT" -B "$ROOT/build-web/page" -G Ninja -DVESKOT_WERROR=ON \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DVESKOT_HOST_TOOLS="$ROOT/build-web/host" \
        -DVESKOT_FONTSTRIKES="$ROOT/build-web/host/platform/win/fontstrikes" >/dev/null
    cmake --build "$ROOT/build-web/page"
    rm -rf "$ROOT/build-web/site"
    cp -r "$ROOT/build-web/page/site" "$ROOT/build-web/site"
}

# install_web_test_modules: the browser test's driver for Debian's chromium (playwright-core,
# at the version web/package-lock.json fixes), in build-web/npm/node_modules.
install_web_test_modules() {
    mkdir -p "$ROOT/build-web/npm"
    cp "$ROOT/web/package.json" "$ROOT/web/package-lock.json" "$ROOT/build-web/npm/"
    npm ci --prefix "$ROOT/build-web/npm" --no-audit --no-fund --silent
}
