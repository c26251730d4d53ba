# Build helpers shared by every folder of the project.

add_library(korla_warnings INTERFACE)
target_compile_options(korla_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(KORLA_WERROR)
  target_compile_options(korla_warnings INTERFACE -Werror)
endif()
# GCC 12 optimizing reports its own standard library's string concatenation
# (the copy in char_traits.h, inlined into `std::u16string(a) + u"\\" + b`)
# as reading or writing out of bounds; GCC 13 no longer does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(korla_warnings INTERFACE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# The fuzz targets are built beside everything else, in the same sanitized
# build: the whole project is compiled once with the fuzzer's coverage
# instrumentation, and only the targets link the fuzzer's driver.
option(KORLA_FUZZ "Build the libFuzzer targets as well (needs clang; implies KORLA_SANITIZE)" OFF)
if(KORLA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORLA_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(KORLA_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(korla_fuzz_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "")
endif()

if(KORLA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every program carries the project's default sanitizer options.
  add_library(korla_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_default_options.cpp)
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:korla_sanitizer_options>)
endif()

# A library of the platform layer: shared, with only its Windows surface exported.
function(korla_platform_library name)
  add_library(${name} SHARED ${ARGN})
  target_link_libraries(${name} PRIVATE korla_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A deliverable DLL under its Windows file name, e.g. korla_dll(mq4870ui mq4870ui.dll ...).
function(korla_dll target windows_name)
  add_library(${target} MODULE ${ARGN})
  get_filename_component(stem ${windows_name} NAME_WE)
  get_filename_component(ext ${windows_name} LAST_EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext})
  target_link_libraries(${target} PRIVATE korla_warnings)
endfunction()

# A deliverable program under its Windows file name, e.g. korla_exe(flipwise Flipwise.exe ...).
function(korla_exe target windows_name)
  add_executable(${target} ${ARGN})
  get_filename_component(stem ${windows_name} NAME_WE)
  get_filename_component(ext ${windows_name} LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${ext})
  target_link_libraries(${target} PRIVATE korla_warnings)
endfunction()

# Precompiled headers. Nearly every source of the tree starts with the same
# standard headers, and nearly every test source with GoogleTest as well;
# each set is precompiled once, by a target of its own, and reused by every
# target whose compile options it shares: -fPIC for libraries and modules,
# -fPIE for programs, and GoogleTest only for test programs.
get_filename_component(korla_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(korla_standard_headers
  <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <span> <sstream> <string> <string_view> <vector>)

# korla_headers_target(name EXECUTABLE|OBJECT [LIBS lib...] [HEADERS header...]):
# the standard headers, and the further headers given, precompiled once.
function(korla_headers_target name type)
  if(TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  if(type STREQUAL "EXECUTABLE")
    add_executable(${name} ${korla_top}/cmake/precompiled_headers_main.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/precompiled)
  else()
    add_library(${name} OBJECT ${korla_top}/cmake/precompiled_headers_main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE korla_warnings ${H_LIBS})
  target_precompile_headers(${name} PRIVATE ${korla_standard_headers} ${H_HEADERS})
endfunction()

# The C++ targets defined in a folder and the folders below it.
function(korla_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    korla_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every folder is read: each library, module and program that
# compiles C++ and has no precompiled header yet takes its kind's.
function(korla_share_precompiled_headers)
  korla_headers_target(korla_library_headers OBJECT)
  korla_headers_target(korla_program_headers EXECUTABLE)
  korla_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(reused OR own OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} REUSE_FROM korla_program_headers)
    else()
      target_precompile_headers(${target} REUSE_FROM korla_library_headers)
    endif()
  endforeach()
endfunction()

# A GoogleTest executable whose tests are each registered with CTest.
# korla_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
function(korla_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  korla_headers_target(korla_test_headers EXECUTABLE LIBS GTest::gtest HEADERS <gtest/gtest.h>)
  add_executable(${name} ${T_SOURCES})
  target_precompile_headers(${name} REUSE_FROM korla_test_headers)
  target_link_libraries(${name} PRIVATE korla_warnings korla_testing GTest::gtest_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# A libFuzzer target, built only in the fuzzing build (scripts/fuzz.sh).
# korla_fuzz_target(name SOURCES a.cpp LIBS lib1 CORPUS dir-with-seed-inputs)
# Each target is a line of fuzz/targets.txt: its name, its seed corpus and
# its source files, as absolute paths, so that scripts/fuzz.sh can run it and
# can tell every *_fuzz.cpp of the tree that no target builds.
function(korla_fuzz_target name)
  if(NOT KORLA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE)
  if(NOT F_CORPUS OR NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "korla_fuzz_target(${name}): no seed corpus folder '${F_CORPUS}'")
  endif()
  set(sources "")
  foreach(source IN LISTS F_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    string(APPEND sources " ${source}")
  endforeach()
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE korla_warnings ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${name} ${corpus}${sources}\n")
  add_dependencies(korla_fuzz_targets ${name})
endfunction()

# A resource-only module compiled from a resource script, written under its
# Windows file name next to the other modules, e.g.
# korla_resource_module(kvt30enus KVT30enus.dll KVT30enus.rc).
function(korla_resource_module target windows_name script)
  get_filename_component(script ${script} ABSOLUTE)
  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${windows_name})
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
  add_custom_command(OUTPUT ${output}
    COMMAND rescomp ${script} ${output} --depfile ${depfile}
    DEPENDS rescomp ${script}
    DEPFILE ${depfile}
    COMMENT "Compiling resource module ${windows_name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# Compiles a resource script into a program or code DLL, as the exported
# symbols korla_resource_image and korla_resource_image_size.
function(korla_embed_resources target script)
  get_filename_component(script ${script} ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.d)
  add_custom_command(OUTPUT ${output}
    COMMAND rescomp ${script} ${output} --embed --depfile ${depfile}
    DEPENDS rescomp ${script}
    DEPFILE ${depfile}
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # A program's symbols are visible to dlsym only when exported.
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()
