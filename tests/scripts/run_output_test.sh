#!/usr/bin/env bash
# `scripts/run FILE > out.txt` must give the text alone: a copy of the scripts in a folder
# of its own, with stand-ins for the package query, the build tool and the built program,
# each of which talks on standard output as the real ones do.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/scripts/lib" "$work/root/build/src/cli" "$work/bin"
cp "$source_root/scripts/run" "$work/root/scripts/run"
cp "$source_root/scripts/lib/packages.sh" "$work/root/scripts/lib/packages.sh"
cat > "$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "-- Configuring done"
echo "ninja: no work to do."
STUB
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat > "$work/root/build/src/cli/lumvex-extract" <<'STUB'
#!/bin/sh
printf 'der Text von %s\n' "$1"
STUB
chmod +x "$work/bin/"* "$work/root/build/src/cli/lumvex-extract" "$work/root/scripts/run"

PATH="$work/bin:$PATH" "$work/root/scripts/run" datei.doc > "$work/out.txt" 2> "$work/err.txt"
if [ "$(cat "$work/out.txt")" != "der Text von datei.doc" ]; then
    echo "standard output is not the text alone:" >&2
    cat "$work/out.txt" >&2
    exit 1
fi
if ! grep -q "ninja: no work to do." "$work/err.txt"; then
    echo "the build tool's words are not on standard error" >&2
    exit 1
fi
echo "scripts/run FILE writes the text alone to standard output"
