# shellcheck shell=bash
# Used by check_install.sh: what an install of the Linux build holds, and
# the checks made on such a tree. Sourced, not run.

# installed_tree_listing TREE: "KIND PATH" of every entry under TREE, the
# debug files' build IDs written as BUILD-ID.
installed_tree_listing() {
    (cd "$1" && find . -mindepth 1 -printf '%y %p\n') |
        sed -E 's|/\.build-id/[0-9a-f]{2}(/[0-9a-f]{38}\.debug)?|/.build-id/BUILD-ID|' |
        LC_ALL=C sort -u
}

# The entries under the install prefix (`cmake --install`).
installed_tree_wanted=$(LC_ALL=C sort <<'LIST'
d ./bin
d ./lib
d ./lib/debug
d ./lib/debug/.build-id
d ./lib/debug/.build-id/BUILD-ID
d ./share
d ./share/doc
d ./share/doc/encoder
d ./share/man
d ./share/man/man1
f ./bin/decode
f ./bin/encoder
f ./lib/debug/.build-id/BUILD-ID
f ./share/doc/encoder/changelog.gz
f ./share/doc/encoder/copyright
f ./share/man/man1/decode.1.gz
f ./share/man/man1/encoder.1.gz
LIST
)

# build_id PROGRAM: its GNU build ID.
build_id() { readelf -n "$1" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p'; }

# check_installed_programs BUILD TREE: TREE's programs are stripped (no
# symbols, debug information or compiler's .comment), their debug
# information is under TREE/lib/debug/.build-id by their build IDs, and the
# manual page's way from a report's offset to a function holds with them:
# an offset taken from the unstripped build leads, through the installed
# program's executable segment and its debug file, to the same function.
check_installed_programs() {
    local build=$1 tree=$2 program built id debug sections base offset address named
    for program in encoder decode; do
        built=$build/$program
        [ "$program" = decode ] && built=$build/tools/decode/decode
        sections=$(readelf -SW "$tree/bin/$program")
        if grep -qE '\.symtab|\.debug_|\.comment' <<<"$sections"; then
            echo "bin/$program is not stripped (symbols, debug information or the compiler's .comment)"
            return 1
        fi
        id=$(build_id "$tree/bin/$program")
        debug=$tree/lib/debug/.build-id/${id:0:2}/${id:2}.debug
        if [ -z "$id" ] || [ ! -f "$debug" ] || [ "$(build_id "$debug")" != "$id" ]; then
            echo "bin/$program (build ID [$id]) has no debug file of its build ID"
            return 1
        fi
        [ "$id" = "$(build_id "$built")" ] || { echo "bin/$program is not the build's"; return 1; }
        # The offset of the entry, as a report would give it.
        base=$(readelf -lW "$built" | awk '$1 == "LOAD" && /R E/ {print $3; exit}')
        address=0x$(nm "$built" | awk '$3 == "'"${program^}"'Main" {print $1}')
        offset=$((address - base))
        # The recipe, with the installed files.
        base=$(readelf -lW "$tree/bin/$program" | awk '$1 == "LOAD" && /R E/ {print $3; exit}')
        named=$(addr2line -f -C -e "$debug" "$(printf '0x%x' $((base + offset)))" | head -1)
        if [ "$named" != "${program^}Main" ]; then
            echo "the offset $(printf '%08X' "$offset") of bin/$program leads to [$named], ${program^}Main wanted"
            return 1
        fi
    done
}
