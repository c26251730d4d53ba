#!/usr/bin/env bash
# Installs the packages, builds the release and runs the main job:
#   scripts/main.sh [DOCUMENT]
# makes a Windows 10 machine with a stand-in printer on USB, installs the
# printer package from its folder through setup.exe, driven through the
# automation interface as a person clicks through it (the driver package goes
# into the driver store and plug and play makes the printer on the device's
# port), prints DOCUMENT (a PDF, PNG or JPEG file; the built-in test document
# when none is given) through GDI and the rendering DLL to the printer, and
# has the stream reader check what the printer received and write its pages
# as PNG images into build/pages.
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
# The tools (those the main job runs and the others the README names) and the
# setup package; the tests are scripts/test.sh's.
cmake --build "$build" --target korla-tools setup_package
bin="$build/bin"

export KORLA_MACHINE="$top/build/machine"
pages="$top/build/pages"
printer="KORLA QX-T7730N Series"
rm -rf "$KORLA_MACHINE" "$pages"
mkdir -p "$pages"

"$bin/korla-machine" create
# The package in the machine as on its disc: C:\KVT30 Package.
cp -r "$build/setup/package/tree" "$KORLA_MACHINE/drives/c/KVT30 Package"

# The stand-in printer on USB001; it says when it is plugged in, and goes away with this script.
ready="$pages/printer.ready"
mkfifo "$ready"
"$bin/korla-virtual-usb-printer" --usb-id 'USB\VID_ABCD&PID_0001\5&1' --printer-id 'USBPRINT\KORLAQX-T7730N\7&1&0&USB001' \
  --port 1 --name "$printer" --ready-fd 3 3>"$ready" >"$pages/printer.log" 2>&1 &
printer_pid=$!
trap 'kill "$printer_pid" 2>/dev/null || true' EXIT
if [ -z "$(head -c1 "$ready")" ]; then
  cat "$pages/printer.log" >&2
  echo "main.sh: the stand-in USB printer could not be attached" >&2
  exit 1
fi
rm -f "$ready"

"$bin/korla-setup-install" 'C:\KVT30 Package' "$pages/setup"

"$bin/korla-print" --printer "$printer" "$document"
job=
for _ in $(seq 600); do
  job=$(ls "$KORLA_MACHINE"/run/usb/*.jobs/job1.prn 2>/dev/null || true)
  [ -n "$job" ] && break
  sleep 0.1
done
[ -n "$job" ] || { echo "main.sh: the printer received no job" >&2; exit 1; }
"$bin/korla-stream-reader" --png "$pages" "$job"
"$bin/korla-machine" printers
echo "pages the printer would print: $(ls "$pages"/*.png)"
