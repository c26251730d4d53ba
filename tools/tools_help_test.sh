#!/usr/bin/env bash
# Every tool of the README's Tools table answers --help with its usage on its
# standard output and exit status 0, with no machine needed. The names come
# from the table itself, so a tool added there is asked too; the stand-ins
# named NAME.exe or NAME.dll are programs of the machine, not tools.
#   tools/tools_help_test.sh BIN README
set -uo pipefail
bin=$1 readme=$2
tools=$(sed -n '/^## Tools/,/^## /p' "$readme" | grep '^| `' | cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`' | grep -v '\.\(exe\|dll\)$')
[ -n "$tools" ] || { echo "no tools found in the README's table" >&2; exit 1; }
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
failed=
for tool in $tools; do
  out=$(KORLA_MACHINE=/nonexistent/korla-help-test "$bin/$tool" --help </dev/null 2>"$errors")
  status=$?
  err=$(cat "$errors")
  if [ "$status" -ne 0 ] || [[ "$(head -n1 <<<"$out")" != "usage: $tool"* ]] || [ -n "$err" ]; then
    echo "$tool --help: exit $status, first line \"$(head -n1 <<<"$out")\", errors \"$err\"" >&2
    failed="$failed $tool"
  fi
done
[ -z "$failed" ] || { echo "these tools do not answer --help with their usage:$failed" >&2; exit 1; }
