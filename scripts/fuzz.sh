#!/usr/bin/env bash
# Runs every fuzz target within one time budget for the whole stage:
#   scripts/fuzz.sh [stage-seconds] [build-folder]
# The targets run side by side, one a processor, and share the budget: each
# runs for stage-seconds x processors / targets (at least 5 seconds), so the
# stage takes about stage-seconds whatever the number of targets or processors.
# With a build folder (configured with -DKORLA_FUZZ=ON and built, as
# scripts/test.sh does) its targets are run; without one, the targets are
# built with clang in build/fuzz first. Each target starts from its seed corpus
# in the repository; new inputs go to a scratch folder, so the repository is
# not changed. A crash fails the script, and so does a *_fuzz.cpp of the tree
# that is not the source of a target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd -P)
budget=${1:-180}
build=${2:-}
if [ -z "$build" ]; then
  build="$top/build/fuzz"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORLA_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$build" --target korla_fuzz_targets
fi
build=$(cd "$build" && pwd -P)
# Every *_fuzz.cpp of the tree must be a source of a target that this build
# makes and runs; one that no target names fails the script.
listed=$(cut -d' ' -f3- "$build/fuzz/targets.txt" | tr ' ' '\n' | grep . | xargs -r realpath | sort -u)
unbuilt=$(find "$top" \( -path "$top/build" -o -path "$top/.git" -o -path "$build" \) -prune -o -name '*_fuzz.cpp' -print |
  sort | comm -23 - <(printf '%s\n' "$listed"))
if [ -n "$unbuilt" ]; then
  echo "fuzz sources that no fuzz target builds (add a korla_fuzz_target for each):"
  sed "s|^$top/|  |" <<<"$unbuilt"
  exit 1
fi
# Each target's output is shown when it ends, and the script fails when any
# target found a crash.
slots=$(nproc)
targets=$(grep -c . "$build/fuzz/targets.txt")
seconds=$(( budget * slots / targets ))
[ "$seconds" -ge 5 ] || seconds=5
echo "fuzzing $targets targets for ${seconds}s each, $slots side by side"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
fuzz_one() {
  local name=$1 corpus=$2 scratch
  scratch=$(mktemp -d)
  # An input that runs for a minute hangs: that fails the target too.
  if "$build/fuzz/$name" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 "$scratch" "$corpus" >"$logs/$name.log" 2>&1; then
    echo "fuzzed $name for ${seconds}s: nothing found"
  else
    echo "fuzzing $name FAILED:"; cat "$logs/$name.log"; touch "$logs/failed"
  fi
  rm -rf "$scratch"
}
running=0
while read -r name corpus _; do
  [ -n "$name" ] || continue
  fuzz_one "$name" "$corpus" &
  running=$((running + 1))
  if [ "$running" -ge "$slots" ]; then wait -n || true; running=$((running - 1)); fi
done < "$build/fuzz/targets.txt"
wait
[ ! -e "$logs/failed" ]
