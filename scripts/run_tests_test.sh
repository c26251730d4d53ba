#!/usr/bin/env bash
# scripts/run-tests.sh fails a run in which a test did not run. A small
# project registers GoogleTest tests as this one does (korla_test of
# cmake/Korla.cmake); one of them is skipped (GTEST_SKIP) unless the run lets
# it run, another fails when told to. CTest must show the skipped test as
# skipped, and run-tests.sh must fail on it and name it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(run_tests_fixture CXX)
set(CMAKE_CXX_STANDARD 20)
include("$top/cmake/Korla.cmake")
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_library(korla_testing INTERFACE)
korla_test(fixture_tests SOURCES cases.cpp)
CMAKE
cat >"$work/src/cases.cpp" <<'CPP'
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Fixture, Runs) { EXPECT_EQ(std::getenv("FIXTURE_FAIL"), nullptr); }
TEST(Fixture, NeedsWhatIsMissingHere) {
  if (!std::getenv("FIXTURE_CAN_RUN")) GTEST_SKIP() << "what this test needs cannot be made here";
}
CPP
cmake -S "$work/src" -B "$work/build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

failed=0
# Each case: the environment of the run, ctest options, run-tests.sh's exit
# status, and a line its output must hold (an extended regular expression).
while IFS='|' read -r environment options want_status want_text; do
  status=0
  env $environment "$top/scripts/run-tests.sh" "$work/build" $options >"$work/out" 2>&1 || status=$?
  if [ "$status" != "$want_status" ] || ! grep -qE -- "$want_text" "$work/out"; then
    echo "with '$environment' '$options': status $status (want $want_status), output without a line $want_text:" >&2
    cat "$work/out" >&2
    failed=1
  fi
done <<'CASES'
FIXTURE_CAN_RUN=1||0|^100% tests passed, 0 tests failed out of 2$
||1|Fixture\.NeedsWhatIsMissingHere \.+\*\*\*Skipped
||1|^  Fixture\.NeedsWhatIsMissingHere \(skipped\)$
FIXTURE_CAN_RUN=1 FIXTURE_FAIL=1||8|Fixture\.Runs \.+\*\*\*Failed
FIXTURE_CAN_RUN=1|-R NoSuchTest|8|No tests were found
CASES
exit $failed
