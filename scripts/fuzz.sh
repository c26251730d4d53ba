#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time:
#   scripts/fuzz.sh [seconds-per-target]
# Each target starts from its seed corpus in the repository; new inputs go to a
# scratch folder, so the repository is not changed. A crash fails the script.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$top/build/fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORLA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target korla_fuzz_targets
while read -r name corpus; do
  [ -n "$name" ] || continue
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "$scratch" "$corpus"
  rm -rf "$scratch"
done < "$build/fuzz/targets.txt"
