#!/usr/bin/env bash
# During a scan started by typing a name in the open dialog and pressing Enter, the window
# answers keys: Alt+D opens its menu and Alt+F4 ends the program at once.
#
#   xvfb-run -a tests/qt/display/scan_answers_keys_test.sh PROGRAM
program=$(realpath "$1")
. "$(dirname "$0")/display_lib.sh"

# A long scan that keeps nothing: holes read as NUL bytes, which the filter drops once
# "Footer entfernen" is off.
truncate -s 256G "$work/lang.bin"
start_window_manager
start_program
xdotool key Tab space  # "Footer entfernen" off
xdotool key alt+d
sleep 0.3
xdotool key n
other_active "$form" >/dev/null || fail "the open dialog did not come"
sleep 0.7
xdotool type --delay 20 "$work/lang.bin"  # the completion list opens as the name is typed
sleep 1
xdotool key Return
sleep 1.5
kill -0 "$app" || fail "the program ended"
xdotool search --onlyvisible --name '^Dokument1' >/dev/null && fail "the scan ended too soon to test"
[[ -z "$(popups)" ]] || fail "a popup is open during the scan"

xdotool key alt+d
sleep 1
[[ -n "$(popups)" ]] || fail "Alt+D during the scan opened no menu"
xdotool key Escape Escape
sleep 0.5
xdotool key alt+F4
ends_within 50 || fail "Alt+F4 during the scan did not end the program"
echo "PASS"
