# shellcheck shell=bash
# Shared by ./encode and ./check: installs what the build needs and builds
# the project quietly. Sourced, not run.

ENCODER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ENCODER_BUILD=${ENCODER_BUILD:-$ENCODER_ROOT/build}

# Debian packages of the encoder's own build: CMake, make and the 32-bit
# compiler. ./encode installs these and nothing else.
BUILD_PACKAGES=(cmake make g++-multilib)

# Debian packages of the test suite: GoogleTest's libraries for i386 (the
# architecture of the programs; the i386 architecture is added for it),
# clang-format for the formatting check, man and groff for the manual pages'
# check.
TEST_PACKAGES=(libgtest-dev:i386 clang-format man-db groff-base)

# Debian packages of the Windows build and its conformance suite: the
# i686-w64-mingw32 cross compiler and binutils, and Wine for i386 (the i386
# architecture is added for it).
WINDOWS_PACKAGES=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386)
ENCODER_WINDOWS_BUILD=${ENCODER_WINDOWS_BUILD:-$ENCODER_ROOT/build-windows}

# Debian packages of the fuzz build: clang and the runtimes of the release's
# own clang version (libFuzzer's for i386 among them). The sanitizer build's
# 32-bit runtimes come with g++-multilib.
FUZZ_PACKAGES=(clang libclang-rt-dev)
ENCODER_SANITIZE_BUILD=${ENCODER_SANITIZE_BUILD:-$ENCODER_ROOT/build-sanitize}
ENCODER_FUZZ_BUILD=${ENCODER_FUZZ_BUILD:-$ENCODER_ROOT/build-fuzz}

# How long apt waits for another apt or dpkg (an unattended upgrade, say)
# to let go of the package database, in seconds.
ENCODER_APT_WAIT=${ENCODER_APT_WAIT:-600}

# encoder_missing_packages PACKAGE...: those not installed. A package whose
# triggers are still to run (after dpkg --no-triggers) is installed.
encoder_missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qE '^install ok (installed|triggers-pending|triggers-awaited)$' ||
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
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/encoder-apt.XXXXXX")
    if ! encoder_apt "$log" update -qq ||
        ! DEBIAN_FRONTEND=noninteractive encoder_apt "$log" install -y -qq \
            --no-install-recommends $missing; then
        cat "$log" >&2
        rm -f "$log"
        echo "could not install $(echo $missing)" >&2
        exit 125
    fi
    rm -f "$log"
}

# encoder_apt LOG ARGUMENT...: apt-get with these arguments, its output
# added to LOG. While another process holds the package database's lock,
# apt-get is tried again every 5 seconds, for ENCODER_APT_WAIT seconds in
# all; any other failure ends it at once.
encoder_apt() {
    local log=$1 tries=$((ENCODER_APT_WAIT / 5 + 1)) said=false
    shift
    while true; do
        apt-get "$@" >"$log.try" 2>&1 && { cat "$log.try" >>"$log"; rm -f "$log.try"; return 0; }
        cat "$log.try" >>"$log"
        tries=$((tries - 1))
        if [ "$tries" -le 0 ] || ! grep -qE 'Could not get lock|Unable to (lock|acquire the dpkg frontend lock)' "$log.try"; then
            rm -f "$log.try"
            return 1
        fi
        $said || echo "encoder: waiting for another package manager to finish" >&2
        said=true
        sleep 5
    done
}

# encoder_build_in DIRECTORY TOOLCHAIN [CMAKE-OPTION...] -- [TARGET...]:
# configures a build in DIRECTORY and builds it (all targets when none are
# named), printing the log only when something fails. The options are given
# when the folder is first configured, and again whenever the cache holds
# another value for one of them; an option written first:-DNAME=VALUE only
# when the folder is first configured. Runs started together wait for each
# other: one configures and builds at a time.
encoder_build_in() {
    local directory=$1 toolchain=$2
    shift 2
    local options=() first=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        case "$1" in
            first:*) first+=("${1#first:}") ;;
            *) options+=("$1") ;;
        esac
        shift
    done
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
    local lock
    exec {lock}>>"$directory/build.lock"
    flock "$lock"
    [ -f "$directory/CMakeCache.txt" ] && first=()
    if [ ! -f "$directory/CMakeCache.txt" ] || ! encoder_cache_holds "$directory" "${options[@]}"; then
        if ! cmake -S "$ENCODER_ROOT" -B "$directory" \
            -DCMAKE_TOOLCHAIN_FILE="$ENCODER_ROOT/$toolchain" "${first[@]}" "${options[@]}" \
            >"$log" 2>&1; then
            cat "$log" >&2
            rm -f "$directory/CMakeCache.txt"
            exit 125
        fi
    fi
    if ! cmake --build "$directory" -j"$(nproc)" "${targets[@]}" >"$log" 2>&1; then
        cat "$log" >&2
        exit 125
    fi
    exec {lock}>&-
}

# encoder_cache_holds DIRECTORY [-DNAME=VALUE...]: true when the build's
# cache holds each of these values.
encoder_cache_holds() {
    local directory=$1 option
    shift
    for option in "$@"; do
        option=${option#-D}
        grep -qxE "${option%%=*}(:[A-Z]+)?=${option#*=}" "$directory/CMakeCache.txt" || return 1
    done
}

# encoder_build [TARGET...]: the 32-bit Linux build in ENCODER_BUILD, with
# the tests. encoder_build_program: the encoder alone, for ./encode; a
# folder it configures first leaves the tests out, so it needs none of the
# test packages.
encoder_build() {
    encoder_build_in "$ENCODER_BUILD" cmake/linux-i386.cmake -DENCODER_TESTS=ON -- "$@"
}
encoder_build_program() {
    encoder_build_in "$ENCODER_BUILD" cmake/linux-i386.cmake first:-DENCODER_TESTS=OFF -- encoder
}

# encoder_build_windows: the cross build of encoder.exe and the suite's
# Windows programs in ENCODER_WINDOWS_BUILD.
encoder_build_windows() {
    encoder_build_in "$ENCODER_WINDOWS_BUILD" cmake/mingw-i686.cmake --
}
