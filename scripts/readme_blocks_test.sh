#!/usr/bin/env bash
# Runs the README's shell blocks as a person runs them, taken from README.md
# itself: the main job on the tools of the build under test (as scripts/main.sh
# runs it after its build), the block of "After the main job" in the machine it
# made, and the block of "The network road" from nothing to a printed page and
# the port wizard's Finish page, among test hosts of a prefix of this run's own.
# Each block must end well and leave what the README says it leaves.
#   scripts/readme_blocks_test.sh BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
# In a session of its own, so that every process the blocks leave running is
# this run's and is ended with it.
# The session of a process: field 6 of its stat (the command name, field 2, may hold spaces).
session_of() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f4; }
if [ "$(session_of $$)" != "$$" ]; then exec setsid --wait bash "$0" "$@"; fi
fail() { echo "readme_blocks_test: $*" >&2; exit 1; }

prefix="korla-$$-readme"
if ! ip netns add "$prefix-probe" 2>/dev/null; then
  echo "network namespaces cannot be made here: the network road cannot run" >&2
  exit 77
fi
ip netns del "$prefix-probe"

# The block of a README section: the first ```sh block under "## TITLE".
block() {
  awk -v title="## $1" '$0 == title { inside = 1; next }
    inside && /^## / { exit }
    inside && /^```sh$/ { code = 1; next }
    code && /^```$/ { exit }
    code { print }' "$top/README.md"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/korla-readme-XXXXXX")
end_all() {
  set +e
  [ -f "$work/build/usb-printer.pid" ] && kill "$(cat "$work/build/usb-printer.pid")" 2>/dev/null
  "$build/bin/korla-test-hosts" down "$prefix" >/dev/null 2>&1
  local stat pid
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}; pid=${pid%/stat}
    [ "$pid" = "$$" ] && continue
    [ "$(session_of "$pid")" = "$$" ] && kill "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap end_all EXIT

# A checkout's shape around the build under test: build/release is what
# scripts/main.sh would have built.
mkdir -p "$work/build/release/setup/package"
ln -s "$build/bin" "$work/build/release/bin"
cp -r "$build/setup/package/tree" "$work/build/release/setup/package/tree"
cd "$work"
unset KORLA_MACHINE

# The main job, as scripts/main.sh runs it after its build.
"$top/scripts/main-job.sh" build/release/bin build/release/setup/package/tree build >main-job.out 2>&1 ||
  { cat main-job.out >&2; fail "the main job failed"; }

after=$(block "After the main job")
[ -n "$after" ] || fail "no block under \"## After the main job\""
bash -euo pipefail -c "$after" >after.out 2>&1 || { cat after.out >&2; fail "the block after the main job failed"; }
jobs=$(echo build/machine/run/usb/*.jobs)
[ -f "$jobs/job2.prn" ] || { cat after.out >&2; fail "the printer kept no second job: it was not there after the main job"; }
"$build/bin/korla-stream-reader" "$jobs/job2.prn" | grep -q 'duplex pauses: 1' || fail "the two-sided job has no pause for turning the sheets"
for picture in guide.png status.png; do [ -s "$picture" ] || fail "the block left no $picture"; done

road=$(block "The network road")
[ -n "$road" ] || fail "no block under \"## The network road\""
grep -q 'korla-test-hosts up korla-demo ' <<<"$road" || fail "the network road makes no test hosts korla-demo"
# The hosts get this run's own prefix, which nothing else uses.
bash -euo pipefail -c "${road//korla-demo/$prefix}" >network.out 2>&1 || { cat network.out >&2; fail "the network road failed"; }
grep -q '^finished$' network.out || fail "setup did not finish"
grep -q 'IPP_192.0.2.20_1' network.out || { cat network.out >&2; fail "no printer on the product monitor's port"; }
grep -q '^added port printer1$' network.out || { cat network.out >&2; fail "the port wizard added no port printer1"; }
[ -s build/network-pages/port-wizard.png ] || fail "no picture of the port wizard"
grep -q 'KORLA QX-T7730N Series Raw' network.out || { cat network.out >&2; fail "the wizard named no device: the package's catalogue is not in the Windows folder"; }
# The raw port says when the stream reader has read the job it stored.
until grep -q '^reader .*/job-1.prn ' network.out; do sleep 0.2; done
grep -q '^reader .*/job-1.prn 0$' network.out || { cat network.out >&2; fail "the stream reader refused the job"; }
ls build/network-pages/job-1-page-*.png >/dev/null 2>&1 || fail "no printed page"
