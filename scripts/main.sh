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
# as PNG images into build/pages (scripts/main-job.sh). The stand-in printer
# stays attached afterwards, for the commands the README shows next; its
# process id is in build/usb-printer.pid. The build runs as many jobs side by
# side as CMAKE_BUILD_PARALLEL_LEVEL says (else Ninja's choice for the processors).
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
cmake --build "$build" --target korla-tools setup_package  # CMAKE_BUILD_PARALLEL_LEVEL: the jobs side by side
"$top/scripts/main-job.sh" "$build/bin" "$build/setup/package/tree" "$top/build" "$document"
