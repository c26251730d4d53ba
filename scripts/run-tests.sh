#!/usr/bin/env bash
# Runs the tests of a build with ctest (and the ctest options given) and fails
# when any test failed or did not run. A test that cannot run here, such as
# one that needs network namespaces where none can be made, shows as skipped
# and ctest counts it as no failure; this run fails on it and names it.
#   scripts/run-tests.sh BUILD [CTEST OPTION...]
set -uo pipefail
build=$1
shift
report=$(mktemp)
trap 'rm -f "$report"' EXIT
ctest --test-dir "$build" --output-on-failure --no-tests=error --output-junit "$report" "$@"
status=$?
if ! grep -q '<testsuite' "$report"; then
  echo "run-tests.sh: ctest wrote no report of the tests" >&2
  exit 1
fi
# A test's <testcase name="..." ... status="run|fail|notrun|disabled">; notrun: skipped.
not_run=$(grep -o '<testcase [^>]*>' "$report" | grep -E 'status="(notrun|disabled)"' |
  sed -E 's/.* name="([^"]*)".* status="([a-z]*)".*/  \1 (\2)/; s/\(notrun\)$/(skipped)/')
if [ -n "$not_run" ]; then
  echo "run-tests.sh: these tests did not run, and a test that cannot run fails:" >&2
  echo "$not_run" >&2
  exit 1
fi
exit "$status"
