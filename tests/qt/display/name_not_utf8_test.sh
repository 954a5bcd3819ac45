#!/usr/bin/env bash
# `lumvex FILE` with a name that is not UTF-8 (Latin-1 „café.txt“) opens that file.
#
#   xvfb-run -a tests/qt/display/name_not_utf8_test.sh PROGRAM
program=$(realpath "$1")
. "$(dirname "$0")/display_lib.sh"

name=$'caf\xe9.txt'
{ head -c 1536 /dev/zero | tr '\0' 'h'; echo "Kaffee"; } >"$work/$name"
start_window_manager
start_program "$work/$name"
xdotool search --sync --onlyvisible --name '^Dokument1' >/dev/null &
watch=$!
for _ in $(seq 100); do
    kill -0 "$watch" 2>/dev/null || break
    sleep 0.1
done
kill "$watch" 2>/dev/null && fail "the file was not opened"
echo "PASS"
