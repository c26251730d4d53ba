#!/usr/bin/env bash
# Installs the packages, builds everything as CI does (debug, AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors), runs each fuzz target
# for a bounded time, then every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORLA_SANITIZE=ON -DKORLA_WERROR=ON
cmake --build "$build"
"$top/scripts/fuzz.sh" "${KORLA_FUZZ_SECONDS:-30}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
