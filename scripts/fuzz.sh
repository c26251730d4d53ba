#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time:
#   scripts/fuzz.sh [seconds-per-target]
# Each target starts from its seed corpus in the repository; new inputs go to a
# scratch folder, so the repository is not changed. A crash fails the script.
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (first argument, else FUZZ_SECONDS, default 60) on a copy of its corpus:
# the targets of fuzz/ with their corpus in fuzz/corpus, then every target made
# with korla_fuzz_target with the corpus it names.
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
seconds="${1:-${FUZZ_SECONDS:-60}}"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORLA_FUZZ=ON
cmake --build "$build" --target snmp_reply_fuzzer slp_request_fuzzer korla_fuzz_targets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pair in snmp_reply_fuzzer:snmp-reply slp_request_fuzzer:slp-request; do
  target=${pair%%:*}
  corpus=${pair##*:}
  mkdir -p "$work/$corpus"
  "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work/$corpus" "$top/fuzz/corpus/$corpus"
done
while read -r target corpus; do
  [ -n "$target" ] || continue
  mkdir -p "$work/$target"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work/$target" "$corpus"
done < "$build/fuzz/targets.txt"
