#!/usr/bin/env bash
# Every tool the README's table says lands in bin is built by the target
# scripts/main.sh builds (or put there by the configuration), so that
# scripts/main.sh leaves them all beside each other.
#   scripts/main_tools_test.sh BUILD_FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
grep -q -- '--target korla-tools' "$top/scripts/main.sh" || { echo "scripts/main.sh does not build korla-tools" >&2; exit 1; }
# What the target stands for: its inputs and theirs (the phony target of its folder).
inputs_of() { ninja -C "$build" -t query "$@" | awk '/^  input:/ { take = 1; next } /^  outputs:/ { take = 0 } take { print $1 }'; }
inputs=$(inputs_of korla-tools $(inputs_of korla-tools))
# The first cell of each row of the Tools table: one or more `name`s.
tools=$(sed -n '/^## Tools/,/^## /p' "$top/README.md" | grep '^| `' | cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`')
[ -n "$tools" ] || { echo "no tools found in the README's table" >&2; exit 1; }
missing=
for tool in $tools; do
  [ "$tool" = control_gallery ] && continue  # scripts/test.sh's, as the README says
  grep -qx "bin/$tool" <<<"$inputs" && continue
  [ "$tool" = korla-test-hosts ] && [ -f "$build/bin/$tool" ] && continue
  missing="$missing $tool"
done
[ -z "$missing" ] || { echo "built by no target of scripts/main.sh:$missing" >&2; exit 1; }
