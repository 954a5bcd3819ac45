#!/usr/bin/env bash
# Open-to-reveal as a user sees it on an X display with a window manager: the time from
# Enter in the open dialog to the mapped "Dokument1", for an empty file and text of
# 1 MB, 100 MB and 1 GB. Starts its own Xvfb and openbox; needs xdotool.
#
#   bench/open_on_display.sh [BUILD_DIR] [RUNS] [SIZES...]
#
# SIZES are byte counts (default: 0 1000000 100000000 1000000000). LUMVEX overrides the
# program that is measured (default: BUILD_DIR/src/qt/lumvex).
#
# Each run prints the wall-clock time and, in brackets, the processor time that the
# program, the X server and the window manager spent in it together: on a machine that
# other work shares, the wall clock also counts the time they waited for a processor.
# The last figure of a row is the peer: the first touch of fresh memory of the text's size
# by one thread, which on a virtual machine can be most of a large open.
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(0 1000000 100000000 1000000000)

if [[ -z "${LUMVEX_ON_XVFB:-}" ]]; then
    exec env LUMVEX_ON_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs" "${sizes[@]}"
fi

program=$(realpath "${LUMVEX:-$build/src/qt/lumvex}")
watch="$build/bench/lumvex_window_watch"
first_touch="$build/bench/lumvex_first_touch"
for needed in "$program" "$watch" "$first_touch"; do
    [[ -x "$needed" ]] || { echo "$needed is missing: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
openbox >/dev/null 2>&1 &
wm=$!
xserver=$(pgrep -f "^Xvfb $DISPLAY( |\$)" | head -1)

# Processor time in nanoseconds of the program (first argument), counted by the kernel for
# the whole process, so threads that ended before the window mapped count too (in steps of
# a clock tick), and of the threads of the other processes (exact; they live on).
cpu_ns() {
    local program=$1 pid task
    shift
    local fields
    read -r -a fields <<<"$(sed 's/.*) //' /proc/"$program"/stat 2>/dev/null || echo)"
    local total=$(((${fields[11]:-0} + ${fields[12]:-0}) * 1000000000 / $(getconf CLK_TCK)))
    for pid in "$@"; do
        for task in /proc/"$pid"/task/*/schedstat; do
            total=$((total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
        done
    done
    echo "$total"
}

cleanup() {
    kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# Text lines of 76 characters, as a text file or the strings of a program look.
input() {
    local size=$1 file="$work/text-$1.txt"
    base64 -w 76 /dev/urandom | head -c "$size" >"$file"
    echo "$file"
}

# Waits until the active window is another than $1 and prints it.
other_active() {
    for _ in $(seq 100); do
        local now
        now=$(xdotool getactivewindow 2>/dev/null || true)
        if [[ -n "$now" && "$now" != "$1" ]]; then
            echo "$now"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

one_run() {
    local file=$1 folder pid form stamp start stop
    folder=$(mktemp -d -p "$work")
    (cd "$folder" && exec "$program") &
    pid=$!
    form=$(xdotool search --sync --onlyvisible --name '^Lumvex 3$' | head -1)
    xdotool windowactivate --sync "$form"
    xdotool key alt+d
    sleep 0.3
    xdotool key n
    other_active "$form" >/dev/null
    sleep 0.5
    xdotool type --delay 2 "$file"
    sleep 0.7
    "$watch" Dokument1 600 >"$folder/stamp" 2>"$folder/ready" &
    local watcher=$!
    until grep -q ready "$folder/ready" 2>/dev/null; do sleep 0.05; done
    sleep 0.2
    local cpu_before
    cpu_before=$(cpu_ns "$pid" "$xserver" "$wm")
    start=$(date +%s%N)
    xdotool key Return
    if wait "$watcher"; then
        stop=$(cat "$folder/stamp")
        echo "$(((stop - start) / 1000)) $((($(cpu_ns "$pid" "$xserver" "$wm") - cpu_before) / 1000))"
    else
        echo "timeout"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$folder"
}

for size in "${sizes[@]}"; do
    file=$(input "$size")
    results=()
    for _ in $(seq "$runs"); do
        results+=("$(one_run "$file")")
    done
    rm -f "$file"
    # The peer: one thread writing fresh memory of the text's size (two bytes a character),
    # after the same kind of pause, so the memory is as cold as it was for the program.
    fresh=$("$first_touch" $((size * 2)))
    printf '%10s bytes, Enter to "Dokument1" mapped:' "$size"
    for result in "${results[@]}"; do
        if [[ "$result" == timeout ]]; then
            printf '  timeout'
        else
            read -r wall cpu <<<"$result"
            printf '  %.1f (%.1f) ms' "$(echo "$wall / 1000" | bc -l)" "$(echo "$cpu / 1000" | bc -l)"
        fi
    done
    printf '   peer: first touch of its text'"'"'s memory %.1f ms\n' "$fresh"
done
