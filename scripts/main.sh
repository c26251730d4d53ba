#!/usr/bin/env bash
# Installs the packages, builds the release and runs the main job:
#   scripts/main.sh [DOCUMENT]
# makes a machine, installs the driver and a printer on a raw TCP/IP port
# through the spooler, prints DOCUMENT (a PDF, PNG or JPEG file; the built-in
# test document when none is given) through GDI and the rendering DLL, lets a
# stand-in printer on 127.0.0.1 receive the stream, and has the stream reader
# check it and write its pages as PNG images into build/pages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
document=test
if [ $# -gt 0 ] && [ "$1" != test ]; then
  if [ ! -f "$1" ] || [ ! -r "$1" ]; then
    echo "main.sh: $1: no such readable file (give a PDF, PNG or JPEG file, or none for the test page)" >&2
    exit 1
  fi
  document=$(realpath "$1")
fi
"$top/scripts/install-deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the main job runs: the tools, the driver and its language modules (the tests are scripts/test.sh's).
cmake --build "$build" --target korla-machine korla-print korla-raw-port korla-stream-reader \
  mq4870dr mq4870ui kvt30enus kvt30zhcn kvt30resbmp
bin="$build/bin"

export KORLA_MACHINE="$top/build/machine"
pages="$top/build/pages"
port="${KORLA_PRINTER_PORT:-9100}"
printer="KORLA QX-T7730N Series 0000"
rm -rf "$KORLA_MACHINE" "$pages"
mkdir -p "$pages"

"$bin/korla-machine" create
"$bin/korla-machine" install-printer "$printer" --host 127.0.0.1 --port "$port"

# The stand-in printer: takes the stream on the raw port and hands it to the reader.
log="$pages/printer.log"
"$bin/korla-raw-port" --out "$pages" --port "$port" --reader "$bin/korla-stream-reader" --png "$pages" >"$log" 2>&1 &
printer_pid=$!
trap 'kill "$printer_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^ready' "$log" && break; sleep 0.1; done

"$bin/korla-print" --printer "$printer" "$document"
for _ in $(seq 600); do grep -q '^reader ' "$log" && break; sleep 0.1; done
cat "$log"
"$bin/korla-machine" printers
echo "pages the printer would print: $(ls "$pages"/*.png)"
