#!/usr/bin/env bash
# "korla-test-hosts start" does not wait without end for a peer that never
# says it is ready: one silent past the bound is ended and start fails with
# words that say so; one that ends first is told apart.
#   start_bound_test.sh KORLA_TEST_HOSTS
set -uo pipefail
hosts_tool=$(realpath "$1")
[ "$(id -u)" = 0 ] || { echo "network namespaces need root: this test cannot run here" >&2; exit 1; }
prefix="korla-$$-start"
out=$(mktemp)
trap '"$hosts_tool" down "$prefix" >/dev/null 2>&1 || true; rm -f "$out"' EXIT
"$hosts_tool" up "$prefix" 1 || { echo "the test hosts could not be made" >&2; exit 1; }
failed=
# Each row: the bound, the command, the words start must fail with.
while IFS='|' read -r within command words; do
  # The relay of a started peer keeps start's output open: it goes to a file.
  err=$("$hosts_tool" start "$prefix" printer1 --ready-within "$within" -- sh -c "$command" 2>&1 >"$out")
  status=$?
  left=$(ip netns pids "$prefix-printer1")
  if [ "$status" -ne 1 ] || [[ "$err" != *"$words"* ]] || [ -n "$left" ]; then
    echo "$command: exit $status, said \"$err\", still running in the host: \"$left\"" >&2
    failed=1
  fi
done <<'ROWS'
1|echo listening; exec sleep 100000|sh did not write "ready" within 1 seconds (--ready-within): it was ended
600|echo almost; exit 3|sh ended before it was ready
ROWS
[ -z "$failed" ]
