#!/bin/sh
# Installer of vahaPLX: this script followed by a gzip tar archive of the program and its files.
#
#   setupvahaplx.run /DIR="target directory" [/NOSTART]
#
# Installs the program and its files into the target directory, gives the program its build
# time as modification time (the update check compares it with the published one) and starts
# it in the current directory, unless /NOSTART is given. A template that the site has changed
# stays in use; the new one is put beside it as NAME.new (see place_files below). If the
# installation fails, the program already in the target directory is started again.
#   setupvahaplx.run --build-epoch     prints the build time (seconds since 1970, even)
#   setupvahaplx.run --build-counter   prints the build counter
set -eu
BUILD_EPOCH=@BUILD_EPOCH@
BUILD_COUNTER=@BUILD_COUNTER@
PROGRAM=@PROGRAM@

target=
start=yes
for arg in "$@"; do
    case $arg in
    /DIR=* | /dir=*) target=${arg#*=} ;;
    /NOSTART | /nostart) start=no ;;
    --build-epoch)
        echo "$BUILD_EPOCH"
        exit 0
        ;;
    --build-counter)
        echo "$BUILD_COUNTER"
        exit 0
        ;;
    *)
        echo "setupvahaplx: unknown argument: $arg" >&2
        exit 2
        ;;
    esac
done
# A caller that passed the quotes on.
target=${target#\"}
target=${target%\"}
if [ -z "$target" ]; then
    echo "usage: $0 /DIR=\"target directory\" [/NOSTART]" >&2
    exit 2
fi

start_program() {
    if [ "$start" = yes ] && [ -x "$target/$PROGRAM" ]; then
        nohup "$target/$PROGRAM" </dev/null >/dev/null 2>&1 &
    fi
}

# @PLACE_FILES@

stage=
finish() {
    status=$?
    [ -n "$stage" ] && rm -rf "$stage"
    if [ "$status" -ne 0 ]; then
        echo "setupvahaplx: installation into $target failed" >&2
        start_program
    fi
    exit "$status"
}
trap finish EXIT

mkdir -p "$target"
target=$(cd "$target" && pwd)
# Unpacked beside the target, so that every file is put in place by a rename (a running
# program's file is replaced, not overwritten).
stage=$(mktemp -d "$target/.setupvahaplx.XXXXXX")
payload=$(awk '/^__PAYLOAD__$/ { print NR + 1; exit }' "$0")
tail -n +"$payload" "$0" | gzip -dc | tar -xf - -C "$stage"

place_files "$stage" "$target" "$PROGRAM"
touch -m -d "@$BUILD_EPOCH" "$target/$PROGRAM"

start_program
exit 0
__PAYLOAD__
