#!/usr/bin/env bash
# Installs the packages, builds the release and runs the main job: makes a
# machine and shows it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
export KORLA_MACHINE="${KORLA_MACHINE:-$top/build/machine}"
"$build/bin/korla-machine" create
"$build/bin/korla-machine" info
