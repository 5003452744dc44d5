#!/usr/bin/env bash
# Runs the README's one-run example with the programs of one folder and
# fails when any command's output differs from what the README shows.
#   readme_example.sh README BIN_DIR [--wine]
# The example is the block that starts with "$ encoder out.txt hello world"
# and ends at the block's closing fence; each "$ " line is run in a fresh
# folder, and the lines under it are its output. In a README of the Windows
# zip (CR LF line ends) the block is indented by four spaces, its commands
# start with "> " and it ends at an empty line. With --wine the folder holds
# encoder.exe and decode.exe, run under Wine.
set -euo pipefail
readme=$1
bin=$(cd "$2" && pwd)
wine_mode=${3:-}

example=$(tr -d '\r' <"$readme" | awk '
    /^\$ encoder out.txt hello world$/ {inside = 1}
    /^    > encoder out.txt hello world$/ {inside = 1; windows = 1}
    inside && (/^```$/ || (windows && /^$/)) {exit}
    inside {sub(/^    /, ""); sub(/^> /, "$ "); print}')
if [ -z "$example" ]; then
    echo "$readme holds no example starting with \"\$ encoder out.txt hello world\""
    exit 1
fi

windows_readme=false
[ "$(head -c 4096 "$readme" | tr -d -c '\r' | wc -c)" -gt 0 ] && windows_readme=true
work=$(mktemp -d)
mkdir "$work/run"
trap 'rm -rf "$work"' EXIT
# The two names stand for the folder's programs, whatever else is on PATH.
if [ "$wine_mode" = --wine ]; then
    run="wine '$bin'/"
    suffix=.exe
else
    run="'$bin'/"
    suffix=
fi
for program in encoder decode; do
    if [ ! -f "$bin/$program$suffix" ]; then
        echo "$bin has no $program$suffix"
        exit 1
    fi
done
# Under Wine, standard error carries Wine's own diagnostics, which differ
# from host to host: they go to a log, shown when a command fails.
errors=
[ "$wine_mode" = --wine ] && errors=" 2>>'$work/wine.log'"
prelude="encoder() { ${run}encoder$suffix \"\$@\"$errors; }; decode() { ${run}decode$suffix \"\$@\"$errors; }"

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

failed=0
for i in "${!commands[@]}"; do
    command=${commands[i]}
    # At a command prompt the prompt starts a line of its own after an
    # output that ends without a line end.
    if $windows_readme; then
        command="{ $command; } >../output 2>&1; status=\$?; cat ../output
            [ -n \"\$(tail -c 1 ../output)\" ] && echo; exit \$status"
    fi
    got=$(cd "$work/run" && bash -c "$prelude; $command" 2>&1; echo "status $?")
    want="${outputs[i]}status 0"
    if [ "$got" != "$want" ]; then
        echo "\$ ${commands[i]}"
        echo "--- the README shows:"
        printf '%s\n' "$want"
        echo "--- the programs in $bin give:"
        printf '%s\n' "$got"
        [ -s "$work/wine.log" ] && { echo "--- Wine's standard error:"; cat "$work/wine.log"; }
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "the README's example runs as shown (${#commands[@]} commands)"
exit "$failed"
