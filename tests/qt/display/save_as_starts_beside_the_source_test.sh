#!/usr/bin/env bash
# „Speichern unter…“ of a new document starts in the folder of the file that was read, not
# in the folder the program was started in: a name typed there and Enter save beside it.
#
#   xvfb-run -a tests/qt/display/save_as_starts_beside_the_source_test.sh PROGRAM
program=$(realpath "$1")
. "$(dirname "$0")/display_lib.sh"

mkdir "$work/quelle"
{ head -c 1536 /dev/zero | tr '\0' 'h'; echo "Gerettete Zeile"; } >"$work/quelle/eingabe.bin"
start_window_manager
start_program "$work/quelle/eingabe.bin"
document=$(xdotool search --sync --onlyvisible --name '^Dokument1' | head -1)
xdotool windowactivate --sync "$document"
sleep 0.5
xdotool key ctrl+shift+s
other_active "$document" >/dev/null || fail "„Speichern unter“ did not come"
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "neben.txt"
sleep 0.5
xdotool key Return
for _ in $(seq 50); do
    [[ -s "$work/quelle/neben.txt" ]] && break
    sleep 0.1
done
[[ -e "$work/neben.txt" ]] && fail "saved in the folder the program was started in"
grep -q "Gerettete Zeile" "$work/quelle/neben.txt" 2>/dev/null || fail "not saved beside the source"
echo "PASS"
