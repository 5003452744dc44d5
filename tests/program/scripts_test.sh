#!/usr/bin/env bash
# ./encode and ./check for a user who is not root.
#   scripts_test.sh SOURCE_ROOT
#
# 1. With packages missing, the scripts print one command that installs them,
#    and that command, run as printed, adds the i386 architecture where a
#    package needs it, fetches the package lists and installs every package,
#    in that order. Run in a fake host: stand-ins for dpkg, dpkg-query, id,
#    apt-get, sudo and su record what they are asked.
#    ./encode asks only for the encoder's build packages, ./check for the
#    test packages too.
# 2. A package whose triggers are pending counts as installed. As root, apt
#    is tried again while another process holds the package lock, for a
#    bounded time, and its log goes to a private file that is removed
#    afterwards; any other apt failure ends the install at once, showing
#    that log. Stand-ins as in 1.
# 3. Four first runs of ./encode started together in one fresh copy of the
#    tree, whose path holds spaces, all build and run the encoder (one
#    configures and builds, the others wait for it). Needs the build
#    packages installed.
# 4. A build folder this user cannot write ends ./encode with 125 and one
#    line naming the folder, not an old log found there. Run as a real user
#    who is not root (setpriv drops root's rights when the test has them).
# Exits 77 (skipped) when part 4 cannot run here.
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
build_packages="cmake make g++-multilib"
test_packages="libgtest-dev:i386 clang-format man-db groff-base"
windows_packages="g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386"

install_command "encode, through sudo" true "sudo apt-get
apt-get update
sudo apt-get
apt-get install --no-install-recommends $build_packages" encode out.txt x
install_command "check, through sudo" true "sudo dpkg
dpkg --add-architecture i386
sudo apt-get
apt-get update
sudo apt-get
apt-get install --no-install-recommends $build_packages $test_packages" check
install_command "check --windows, through sudo" true "sudo dpkg
dpkg --add-architecture i386
sudo apt-get
apt-get update
sudo apt-get
apt-get install --no-install-recommends $build_packages $test_packages $windows_packages" check --windows
install_command "check --windows, through su" false "su
dpkg --add-architecture i386
apt-get update
apt-get install --no-install-recommends $build_packages $test_packages $windows_packages" check --windows

# ------------------------------------------- package states and the apt lock

# setup_host DIR STATUS: a fake host where dpkg-query gives every package
# STATUS, id says root, and apt-get install fails while DIR/locked-tries
# says so, with the lock message; any apt-get fails with the message in
# DIR/other-failure when there is one.
setup_host() {
    local bin=$1/bin tool
    mkdir -p "$bin"
    for tool in bash env dirname grep cat mktemp rm wc tail; do
        ln -sf "$(command -v "$tool")" "$bin/$tool"
    done
    printf '#!/bin/sh\necho 0\n' >"$bin/id"
    printf '#!/bin/sh\necho "%s"\n' "$2" >"$bin/dpkg-query"
    printf '#!/bin/sh\n[ "$1" = --print-foreign-architectures ] && exit 0\nexit 0\n' >"$bin/dpkg"
    printf '#!/bin/sh\necho "sleep $*" >>"%s/calls"\n' "$1" >"$bin/sleep"
    cat >"$bin/apt-get" <<STANDIN
#!/bin/bash
echo "apt-get \$*" >>"$1/calls"
if [ -s "$1/other-failure" ]; then cat "$1/other-failure"; exit 100; fi
tries=\$(cat "$1/locked-tries" 2>/dev/null || echo 0)
if [ "\$1" = install ] && [ "\$tries" -gt 0 ]; then
    echo \$((tries - 1)) >"$1/locked-tries"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)"
    exit 100
fi
echo "Setting up \${@: -1} ..."
STANDIN
    chmod +x "$bin"/*
}

# in_setup HOST COMMAND: COMMAND in a shell that sourced tools/setup.sh on
# the host's PATH, with the host's folder as TMPDIR.
in_setup() {
    mkdir -p "$1/tmp"
    PATH=$1/bin TMPDIR=$1/tmp ENCODER_APT_WAIT=${ENCODER_APT_WAIT:-600} env -u CI bash -c \
        "source '$root/tools/setup.sh' && $2"
}

hosts=$((hosts + 1))
host=$work/host$hosts
for status in "install ok triggers-pending" "install ok triggers-awaited" "install ok installed"; do
    setup_host "$host" "$status"
    missing=$(in_setup "$host" 'encoder_missing_packages cmake make')
    if [ -n "$missing" ]; then
        fail "a package in \"$status\" counts as missing: $missing"
    else
        echo "ok: a package in \"$status\" counts as installed"
    fi
done
for status in "install ok unpacked" "deinstall ok config-files" "install ok half-configured"; do
    setup_host "$host" "$status"
    missing=$(in_setup "$host" 'encoder_missing_packages cmake make' | tr '\n' ' ')
    if [ "$missing" != "cmake make " ]; then
        fail "packages in \"$status\" count as installed: [$missing]"
    else
        echo "ok: a package in \"$status\" counts as missing"
    fi
done

# apt_case NAME LOCKED-TRIES OTHER-FAILURE WAIT WANTED-STATUS: one install of
# the missing package pkg as root on a fresh fake host.
apt_case() {
    local name=$1 status
    hosts=$((hosts + 1))
    host=$work/host$hosts
    setup_host "$host" "unknown ok not-installed"
    echo "$2" >"$host/locked-tries"
    printf '%s' "$3" >"$host/other-failure"
    ENCODER_APT_WAIT=$4 in_setup "$host" 'encoder_install pkg' >"$host/out" 2>"$host/err"
    status=$?
    if [ "$status" != "$5" ]; then
        fail "$name: status $status, $5 wanted: $(cat "$host/err")"
        return 1
    fi
    if [ -n "$(ls -A "$host/tmp")" ]; then
        fail "$name: the apt log was left behind: $(ls -A "$host/tmp")"
        return 1
    fi
    [ ! -e /tmp/encoder-apt.log ] || [ /tmp/encoder-apt.log -ot "$host/calls" ] ||
        { fail "$name: a shared /tmp/encoder-apt.log was written"; return 1; }
}

if apt_case "apt waits for the lock" 3 "" 600 0; then
    wanted="apt-get update -qq
apt-get install -y -qq --no-install-recommends pkg
sleep 5
apt-get install -y -qq --no-install-recommends pkg
sleep 5
apt-get install -y -qq --no-install-recommends pkg
sleep 5
apt-get install -y -qq --no-install-recommends pkg"
    if [ "$(cat "$host/calls")" != "$wanted" ]; then
        fail "apt waits for the lock: the calls were
$(cat "$host/calls")"
    elif [ "$(grep -c waiting "$host/err")" != 1 ]; then
        fail "apt waits for the lock: wanted one line saying so: $(cat "$host/err")"
    else
        echo "ok: apt waits for the lock, tried again every 5 seconds"
    fi
fi
if apt_case "apt waits a bounded time" 100 "" 10 125; then
    if [ "$(grep -c '^apt-get install' "$host/calls")" != 3 ]; then
        fail "apt waits a bounded time: $(grep -c '^apt-get install' "$host/calls") tries for 10 s, 3 wanted"
    elif ! grep -q "Could not get lock" "$host/err" || ! grep -q "could not install pkg" "$host/err"; then
        fail "apt waits a bounded time: the log is not shown: $(cat "$host/err")"
    else
        echo "ok: apt waits a bounded time, then shows its own log"
    fi
fi
if apt_case "another apt failure" 0 "E: Unable to locate package pkg" 600 125; then
    if [ "$(grep -c '^apt-get' "$host/calls")" != 1 ] || grep -q '^sleep' "$host/calls"; then
        fail "another apt failure was tried again: $(cat "$host/calls")"
    elif ! grep -q "Unable to locate package pkg" "$host/err"; then
        fail "another apt failure: its log is not shown: $(cat "$host/err")"
    else
        echo "ok: another apt failure ends the install at once, with its log"
    fi
fi

# --------------------------------------- first runs together, a path with spaces

if [ -n "$(bash -c "source '$root/tools/setup.sh' && encoder_missing_packages \${BUILD_PACKAGES[*]}")" ]; then
    echo "skipped: first runs together: the build packages are not installed"
else
    clone="$work/a clone with spaces"
    source "$root/tests/helpers/copy_tree.sh"
    copy_tree "$root" "$clone"
    pids=()
    for run in 1 2 3 4; do
        (cd "$clone" && env -u CI -u ENCODER_BUILD ./encode "out $run.txt" hello "run $run" \
            >"$work/run$run.out" 2>"$work/run$run.err"; echo $? >"$work/run$run.status") &
        pids+=($!)
    done
    wait "${pids[@]}"
    together=ok
    for run in 1 2 3 4; do
        status=$(cat "$work/run$run.status")
        size=$(wc -c <"$clone/out $run.txt" 2>/dev/null || echo none)
        if [ "$status" != 0 ] || [ -s "$work/run$run.out" ] || [ -s "$work/run$run.err" ] ||
            [ "$size" != 16 ]; then
            fail "first run $run of 4 together: status $status, file of $size bytes: $(head -c 2000 "$work/run$run.err")"
            together=
        fi
    done
    [ -n "$together" ] && echo "ok: four first runs together in a path with spaces"
fi

# --------------------------------------------------- an unwritable build folder
# (part 4)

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
