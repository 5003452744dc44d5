#!/usr/bin/env bash
# Runs the README's one-run example with the programs of one folder and
# fails when any command's output differs from what the README shows.
#   readme_example.sh README BIN_DIR [--wine]
# The example is the block that starts with "$ encoder out.txt hello world"
# and ends at the block's closing fence; each "$ " line is run by bash in a
# fresh folder, and the lines under it are its output. In a README of the
# Windows zip (CR LF line ends) the block is indented by four spaces, starts
# with the command that runs "encoder.exe out.txt hello world", its commands
# start with "> " and it ends at an empty line; with --wine its commands run
# one after the other in one session of Wine's cmd.exe (so that
# %ERRORLEVEL% is the last program's), in a fresh folder, the folder of
# encoder.exe and decode.exe on PATH.
set -euo pipefail
readme=$1
bin=$(cd "$2" && pwd)
wine_mode=${3:-}

# awk reads to the end: a reader that stopped early would end tr with
# SIGPIPE, which pipefail makes a silent failure.
example=$(tr -d '\r' <"$readme" | awk '
    done {next}
    /^\$ encoder out.txt hello world$/ {inside = 1}
    /^    > .*encoder\.exe out\.txt hello world/ {inside = 1; windows = 1}
    inside && (/^```$/ || (windows && /^$/)) {done = 1; next}
    inside {sub(/^    /, ""); sub(/^> /, "$ "); print}')
if [ -z "$example" ]; then
    echo "$readme holds no example starting with \"\$ encoder out.txt hello world\""
    exit 1
fi

work=$(mktemp -d)
mkdir "$work/run"
trap 'rm -rf "$work"' EXIT
suffix=
[ "$wine_mode" = --wine ] && suffix=.exe
for program in encoder decode; do
    if [ ! -f "$bin/$program$suffix" ]; then
        echo "$bin has no $program$suffix"
        exit 1
    fi
done

# Each command with the output lines that follow it.
commands=()
outputs=()
while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
        commands+=("${line#\$ }")
        outputs+=("")
    else
        last=$((${#outputs[@]} - 1))
        outputs[last]+="$line"$'\n'
    fi
done <<<"$example"

got=()
if [ "$wine_mode" = --wine ]; then
    # One batch file: each command, then a line of its own that marks where
    # its output ends. At a command prompt the prompt starts a line of its
    # own after an output that ends without a line end. Wine's diagnostics
    # on standard error differ from host to host: they go to a log, shown
    # when a command fails.
    marker="@@@ readme_example.sh"
    {
        printf '@echo off\r\n'
        printf 'set PATH=%s;%%PATH%%\r\n' "$(winepath -w "$bin" 2>/dev/null)"
        for command in "${commands[@]}"; do
            printf '%s\r\necho.\r\necho %s\r\n' "$command" "$marker"
        done
    } >"$work/example.bat"
    status=0
    (cd "$work/run" && timeout 120 wine cmd /c ../example.bat 2>"$work/wine.log") |
        tr -d '\r' >"$work/output" || status=$?
    [ "$status" = 0 ] || echo "cmd.exe ended with status $status" >>"$work/wine.log"
    # The "echo." before each marker ends an output's last line; an output
    # that ended its own line leaves an empty line, which goes.
    while IFS= read -r -d '' part; do
        got+=("$part")
    done < <(awk -v marker="$marker" '
        $0 == marker {sub(/\n\n$/, "\n", text); if (text == "\n") text = ""; printf "%s%c", text, 0; text = ""; next}
        {text = text $0 "\n"}' "$work/output")
    for i in "${!commands[@]}"; do
        got[i]=${got[i]-(no output: cmd.exe stopped before it)}
    done
else
    prelude="encoder() { '$bin'/encoder \"\$@\"; }; decode() { '$bin'/decode \"\$@\"; }"
    for i in "${!commands[@]}"; do
        got[i]=$(cd "$work/run" && bash -c "$prelude; ${commands[i]}" 2>&1; echo "status $?")$'\n'
        outputs[i]+="status 0"$'\n'
    done
fi

failed=0
for i in "${!commands[@]}"; do
    if [ "${got[i]}" != "${outputs[i]}" ]; then
        echo "\$ ${commands[i]}"
        echo "--- the README shows:"
        printf '%s' "${outputs[i]}"
        echo "--- the programs in $bin give:"
        printf '%s' "${got[i]}"
        [ -s "$work/wine.log" ] && { echo "--- Wine's standard error:"; cat "$work/wine.log"; }
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "the README's example runs as shown (${#commands[@]} commands)"
exit "$failed"
