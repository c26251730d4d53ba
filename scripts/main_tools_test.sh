#!/usr/bin/env bash
# Every tool the README's table says lands in bin is built by the target
# scripts/main.sh builds (or put there by the configuration), so that
# scripts/main.sh leaves them all beside each other. What the target builds is
# read from CMake's file API in a configuration of its own, made as
# scripts/main.sh makes its own, whichever generator made the build under test.
#   scripts/main_tools_test.sh BUILD_FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
grep -q -- '--target korla-tools' "$top/scripts/main.sh" || { echo "scripts/main.sh does not build korla-tools" >&2; exit 1; }
check="$build/main-tools-check"
rm -rf "$check"
trap 'rm -rf "$check" "$check.log"' EXIT
mkdir -p "$check/.cmake/api/v1/query"
touch "$check/.cmake/api/v1/query/codemodel-v2"
cmake -S "$top" -B "$check" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$check.log" 2>&1 || { cat "$check.log" >&2; exit 1; }
# The files, relative to the build folder, that building a target makes (the
# artifacts of the targets it depends on, and of theirs), one a line into OUT.
cat >"$check/artifacts.cmake" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
set(reply "${BUILD}/.cmake/api/v1/reply")
file(GLOB index "${reply}/index-*.json")
file(READ "${index}" text)
string(JSON codemodel GET "${text}" reply codemodel-v2 jsonFile)
file(READ "${reply}/${codemodel}" model)
string(JSON count LENGTH "${model}" configurations 0 targets)
math(EXPR last "${count} - 1")
set(ids)
set(files)
foreach(i RANGE ${last})
  string(JSON id GET "${model}" configurations 0 targets ${i} id)
  string(JSON file GET "${model}" configurations 0 targets ${i} jsonFile)
  string(JSON name GET "${model}" configurations 0 targets ${i} name)
  list(APPEND ids "${id}")
  list(APPEND files "${file}")
  if(name STREQUAL TARGET)
    set(pending "${id}")
  endif()
endforeach()
if(NOT DEFINED pending)
  message(FATAL_ERROR "no target ${TARGET}")
endif()
set(seen)
set(paths)
while(pending)
  list(POP_FRONT pending id)
  list(FIND ids "${id}" at)
  list(GET files ${at} file)
  file(READ "${reply}/${file}" target)
  string(JSON artifacts ERROR_VARIABLE none GET "${target}" artifacts)
  if(NOT none)
    string(JSON count LENGTH "${artifacts}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON path GET "${artifacts}" ${i} path)
      string(APPEND paths "${path}\n")
    endforeach()
  endif()
  string(JSON dependencies ERROR_VARIABLE none GET "${target}" dependencies)
  if(NOT none)
    string(JSON count LENGTH "${dependencies}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON dependency GET "${dependencies}" ${i} id)
      if(NOT dependency IN_LIST seen)
        list(APPEND seen "${dependency}")
        list(APPEND pending "${dependency}")
      endif()
    endforeach()
  endif()
endwhile()
file(WRITE "${OUT}" "${paths}")
CMAKE
cmake -DBUILD="$check" -DTARGET=korla-tools -DOUT="$check/korla-tools.txt" -P "$check/artifacts.cmake"
inputs=$(cat "$check/korla-tools.txt")
# The first cell of each row of the Tools table: one or more `name`s.
tools=$(sed -n '/^## Tools/,/^## /p' "$top/README.md" | grep '^| `' | cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`')
[ -n "$tools" ] || { echo "no tools found in the README's table" >&2; exit 1; }
missing=
for tool in $tools; do
  [ "$tool" = control_gallery ] && continue  # scripts/test.sh's, as the README says
  grep -qx "bin/$tool" <<<"$inputs" && continue
  [ "$tool" = korla-test-hosts ] && [ -f "$check/bin/$tool" ] && continue
  missing="$missing $tool"
done
[ -z "$missing" ] || { echo "built by no target of scripts/main.sh:$missing" >&2; exit 1; }
