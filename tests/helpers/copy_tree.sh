# shellcheck shell=bash
# Sourced by the test scripts that copy the tree. copy_tree ROOT FOLDER:
# ROOT's files as they are now (tracked or new, not ignored) into FOLDER, or
# outside git the whole tree less its build folders.
copy_tree() {
    mkdir -p "$2"
    if git -C "$1" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$1" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 tar -cf - --ignore-failed-read 2>/dev/null) | tar -xf - -C "$2"
    else
        (cd "$1" && tar -cf - --exclude='./build*' .) | tar -xf - -C "$2"
    fi
}
