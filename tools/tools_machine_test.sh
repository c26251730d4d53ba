#!/usr/bin/env bash
# Every tool that works on a machine refuses a machine folder that holds no
# machine, one that is not there and an empty one alike, with the README's
# words, and makes nothing there: a mistyped KORLA_MACHINE is no new machine.
#   tools/tools_machine_test.sh BIN
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each tool with arguments it would otherwise act on.
rows=(
  "korla-machine printers"
  "korla-print test"
  "korla-virtual-usb-printer --usb-id USB\\VID_ABCD&PID_0001\\5&1 --port 1"
  "korla-setup-install C:\\KVT30"
  "korla-status-source"
  "korla-hardware-wizard 1"
  "control_gallery"
)
failed=
for row in "${rows[@]}"; do
  read -r -a words <<<"$row"
  tool=${words[0]}
  for kind in missing empty; do
    machine="$work/$tool-$kind"
    [ "$kind" = empty ] && mkdir "$machine"
    # A tool that went on would run until it is stopped: the bound only turns that fault into a failure.
    err=$(KORLA_MACHINE=$machine timeout 120 "$bin/$tool" "${words[@]:1}" </dev/null 2>&1 >/dev/null)
    status=$?
    made=$(find "$machine" -mindepth 1 2>/dev/null | head -3)
    [ "$kind" = missing ] && [ -e "$machine" ] && made="$machine itself"
    if [ "$status" -ne 1 ] || [ "$(head -n1 <<<"$err")" != "$tool: no machine at $machine: run korla-machine create" ] ||
       [ -n "$made" ]; then
      echo "$tool on a folder $kind: exit $status, said \"$err\", made \"$made\"" >&2
      failed="$failed $tool($kind)"
    fi
  done
done
[ -z "$failed" ] || { echo "these tools do not refuse a folder without a machine:$failed" >&2; exit 1; }
