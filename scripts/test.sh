#!/usr/bin/env bash
# Installs the packages, builds everything as CI does (clang, debug,
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, with the
# fuzz targets in the same build), runs the fuzz targets within one time
# budget, then every test; a test that did not run (skipped here) fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/test"
# lld links the few hundred sanitized programs and libraries in about half
# the processor time of the default linker.
link=-fuse-ld=lld
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORLA_FUZZ=ON -DKORLA_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link"
# glibc's malloc backs its heap with transparent huge pages: the compiler,
# which allocates much and keeps it briefly, then spends a third less
# processor time on the build, most of it page faults saved.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1
cmake --build "$build"
"$top/scripts/fuzz.sh" "${KORLA_FUZZ_SECONDS:-180}" "$build"
# Three tests for every two processors: the tests wait for one another's
# windows, timers and peers a fifth of their time, which one a processor
# leaves idle.
"$top/scripts/run-tests.sh" "$build" -j "$(( ($(nproc) * 3 + 1) / 2 ))"
