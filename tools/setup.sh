# Shared by ./encode and ./check: installs what the build needs and builds
# the project quietly. Sourced, not run.

ENCODER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ENCODER_BUILD=${ENCODER_BUILD:-$ENCODER_ROOT/build}

# Debian packages of the build: the 32-bit compiler, CMake, GoogleTest's sources,
# clang-format for the formatting check, man and groff for the manual pages'
# check.
BUILD_PACKAGES=(cmake make g++-multilib googletest clang-format man-db groff-base)

# Debian packages of the Windows build and its conformance suite: the
# i686-w64-mingw32 cross compiler and binutils, and Wine for i386 (the i386
# architecture is added for it).
WINDOWS_PACKAGES=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386)
ENCODER_WINDOWS_BUILD=${ENCODER_WINDOWS_BUILD:-$ENCODER_ROOT/build-windows}

# Debian packages of the fuzz build: clang and its runtimes, libFuzzer's for
# i386 among them. The sanitizer build's 32-bit runtimes come with g++-multilib.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
ENCODER_SANITIZE_BUILD=${ENCODER_SANITIZE_BUILD:-$ENCODER_ROOT/build-sanitize}
ENCODER_FUZZ_BUILD=${ENCODER_FUZZ_BUILD:-$ENCODER_ROOT/build-fuzz}

encoder_missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$package"
    done
}

# encoder_needs_i386 PACKAGE...: true when one of them is an i386 package and
# dpkg does not take that architecture yet.
encoder_needs_i386() {
    printf '%s\n' "$@" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386
}

# encoder_install_command PACKAGE...: the one command line that installs them
# on a Debian host, for a user who is not root: the i386 architecture when
# one of them needs it, fresh package lists, then the packages. Through sudo
# where it is installed, else su (a Debian host set up with a root password
# has no sudo).
encoder_install_command() {
    local steps=() step command=""
    encoder_needs_i386 "$@" && steps+=("dpkg --add-architecture i386")
    steps+=("apt-get update" "apt-get install --no-install-recommends $*")
    if command -v sudo >/dev/null; then
        for step in "${steps[@]}"; do command+="${command:+ && }sudo $step"; done
    else
        for step in "${steps[@]}"; do command+="${command:+ && }$step"; done
        command="su -c '$command'"
    fi
    echo "$command"
}

# encoder_install PACKAGE...: installs the missing ones with apt-get when
# running as root; otherwise says which to install, and how, and stops.
encoder_install() {
    local missing
    missing=$(encoder_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "encoder needs these Debian packages: $(echo $missing)" >&2
        echo "install them with: $(encoder_install_command $missing)" >&2
        exit 125
    fi
    if encoder_needs_i386 $missing; then
        dpkg --add-architecture i386
    fi
    echo "installing $(echo $missing)" >&2
    if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends $missing; } >"${TMPDIR:-/tmp}/encoder-apt.log" 2>&1; then
        cat "${TMPDIR:-/tmp}/encoder-apt.log" >&2
        echo "could not install $(echo $missing)" >&2
        exit 125
    fi
}

# encoder_build_in DIRECTORY TOOLCHAIN [CMAKE-OPTION...] -- [TARGET...]:
# configures a build in DIRECTORY once and builds it (all targets when none
# are named), printing the log only when something fails.
encoder_build_in() {
    local directory=$1 toolchain=$2
    shift 2
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    local target
    for target in "$@"; do targets+=(--target "$target"); done
    local log="$directory/build.log"
    # A folder this user cannot write would fail the build's first step, and
    # the log left there by another user would pass for its cause.
    if ! mkdir -p "$directory" 2>/dev/null || [ ! -w "$directory" ] || [ ! -x "$directory" ] ||
        { [ -e "$log" ] && [ ! -w "$log" ]; }; then
        echo "encoder: the build folder $directory cannot be written by this user" >&2
        exit 125
    fi
    if [ ! -f "$directory/CMakeCache.txt" ]; then
        if ! cmake -S "$ENCODER_ROOT" -B "$directory" \
            -DCMAKE_TOOLCHAIN_FILE="$ENCODER_ROOT/$toolchain" "${options[@]}" >"$log" 2>&1; then
            cat "$log" >&2
            rm -f "$directory/CMakeCache.txt"
            exit 125
        fi
    fi
    if ! cmake --build "$directory" -j"$(nproc)" "${targets[@]}" >"$log" 2>&1; then
        cat "$log" >&2
        exit 125
    fi
}

# encoder_build [TARGET...]: the 32-bit Linux build in ENCODER_BUILD.
encoder_build() {
    encoder_build_in "$ENCODER_BUILD" cmake/linux-i386.cmake -- "$@"
}

# encoder_build_windows: the cross build of encoder.exe and the suite's
# Windows programs in ENCODER_WINDOWS_BUILD.
encoder_build_windows() {
    encoder_build_in "$ENCODER_WINDOWS_BUILD" cmake/mingw-i686.cmake --
}
