#!/usr/bin/env bash
# ./encode and ./check for a user who is not root.
#   scripts_test.sh SOURCE_ROOT
#
# 1. With packages missing, the scripts print one command that installs them,
#    and that command, run as printed, adds the i386 architecture where a
#    package needs it, fetches the package lists and installs every package,
#    in that order. Run in a fake host: stand-ins for dpkg, dpkg-query, id,
#    apt-get, sudo and su record what they are asked.
# 2. A build folder this user cannot write ends ./encode with 125 and one
#    line naming the folder, not an old log found there. Run as a real user
#    who is not root (setpriv drops root's rights when the test has them).
# Exits 77 (skipped) when part 2 cannot run here.
set -uo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ------------------------------------------------------ the install command

# fake_host DIR WITH_SUDO: a PATH of the real tools the scripts need, and the
# stand-ins; every stand-in call goes to DIR/calls.
fake_host() {
    local bin=$1/bin with_sudo=$2 tool
    mkdir -p "$bin"
    for tool in bash env dirname grep cat; do
        ln -s "$(command -v "$tool")" "$bin/$tool"
    done
    printf '#!/bin/sh\necho 1000\n' >"$bin/id"
    # Nothing is installed, and no foreign architecture is taken.
    printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
    printf '#!/bin/sh\n[ "$1" = --print-foreign-architectures ] && exit 0\necho "dpkg $*" >>"%s/calls"\n' \
        "$1" >"$bin/dpkg"
    printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$1" >"$bin/apt-get"
    if $with_sudo; then
        printf '#!/bin/sh\necho "sudo $1" >>"%s/calls"\nexec "$@"\n' "$1" >"$bin/sudo"
    fi
    printf '#!/bin/sh\n[ "$1" = -c ] || exit 1\necho su >>"%s/calls"\nexec /bin/sh -c "$2"\n' \
        "$1" >"$bin/su"
    chmod +x "$bin"/*
}

# install_command NAME WITH_SUDO WANTED_CALLS SCRIPT ARG...: the script stops
# with 125 and prints the command, which must make exactly WANTED_CALLS.
install_command() {
    local name=$1 with_sudo=$2 wanted=$3 script=$4
    shift 4
    hosts=$((hosts + 1))
    local host=$work/host$hosts
    fake_host "$host" "$with_sudo"
    local status
    PATH=$host/bin env -u CI "$root/$script" "$@" >"$host/out" 2>"$host/err"
    status=$?
    if [ "$status" != 125 ] || [ -s "$host/out" ] || [ "$(wc -l <"$host/err")" != 2 ]; then
        fail "$name: status $status, wanted 125 and two lines on standard error: $(cat "$host/err")"
        return
    fi
    local command
    command=$(sed -n 's/^install them with: //p' "$host/err")
    if [ -z "$command" ]; then
        fail "$name: no command printed: $(cat "$host/err")"
        return
    fi
    if ! PATH=$host/bin bash -c "$command" >/dev/null 2>&1; then
        fail "$name: the printed command failed: $command"
        return
    fi
    if [ "$(cat "$host/calls")" != "$wanted" ]; then
        fail "$name: the command [$command] made the calls:
$(cat "$host/calls")
wanted:
$wanted"
        return
    fi
    echo "ok: $name: $command"
}

hosts=0
build_packages="cmake make g++-multilib googletest clang-format man-db groff-base"
windows_packages="g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386"

install_command "encode, through sudo" true "sudo apt-get
apt-get update
sudo apt-get
apt-get install --no-install-recommends $build_packages" encode out.txt x
install_command "check --windows, through sudo" true "sudo dpkg
dpkg --add-architecture i386
sudo apt-get
apt-get update
sudo apt-get
apt-get install --no-install-recommends $build_packages $windows_packages" check --windows
install_command "check --windows, through su" false "su
dpkg --add-architecture i386
apt-get update
apt-get install --no-install-recommends $build_packages $windows_packages" check --windows

# --------------------------------------------------- an unwritable build folder

# as_user COMMAND...: runs the command as a user who is not root.
as_user() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        "$@"
    fi
}

if [ "$(id -u)" = 0 ] && ! command -v setpriv >/dev/null; then
    echo "skipped: running as root without setpriv to drop its rights"
    exit 77
fi
chmod 755 "$work"
if ! as_user test -r "$root/tools/setup.sh" || ! as_user test -x "$root"; then
    echo "skipped: the source tree cannot be read by a user who is not root"
    [ "$failures" = 0 ] && exit 77
    exit 1
fi

# A folder left by an earlier build of another user, with its log, and a
# folder still to be made inside one this user cannot write.
mkdir -p "$work/old-build" "$work/locked"
echo "STALE LOG OF ANOTHER BUILD" >"$work/old-build/build.log"
chmod 555 "$work/old-build" "$work/locked"
chmod 444 "$work/old-build/build.log"
for folder in "$work/old-build" "$work/locked/build"; do
    as_user env -u CI ENCODER_BUILD="$folder" "$root/encode" out.txt x >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" != 125 ] || [ -s "$work/out" ]; then
        fail "unwritable $folder: status $status, wanted 125: $(cat "$work/err")"
    elif [ "$(wc -l <"$work/err")" != 1 ] || ! grep -qF "$folder" "$work/err"; then
        fail "unwritable $folder: wanted one line naming it, got: $(cat "$work/err")"
    else
        echo "ok: unwritable $folder: $(cat "$work/err")"
    fi
done

[ "$failures" = 0 ]
