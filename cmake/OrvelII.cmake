# Build rules shared by every library, test and benchmark of the tree.

# Lockstep peers must compute bit-identical results: plain SSE2 maths, no fused
# multiply-add contraction, no fast-math reordering.
set(ORVELII_COMMON_FLAGS -Wall -Wextra -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i[3-6]86")
  list(APPEND ORVELII_COMMON_FLAGS -msse2 -mfpmath=sse)
endif()

# Linking the shared libraries and test programs with their debug info is slow with the default
# linker: take mold, else lld, where the machine has one (Debian's mold and lld), else the default.
set(ORVELII_LINKER "auto" CACHE STRING "Linker for -fuse-ld= (mold, lld, ...), auto, or default")
if(ORVELII_LINKER STREQUAL "auto")
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} ORVELII_HAVE_LINKER_${linker})
    if(ORVELII_HAVE_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
elseif(NOT ORVELII_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${ORVELII_LINKER})
endif()

# Every test is a process of its own, and much of a short test's time is the dynamic loader
# binding our shared libraries: each vtable slot and call naming a library's own function was
# looked up by name through some eighty loaded libraries. Nothing outside a library replaces its
# functions, so a library binds calls to its own functions when it is linked.
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-Bsymbolic-functions>")

if(ORVELII_SANITIZE)
  add_compile_options(-fsanitize=${ORVELII_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORVELII_SANITIZE})
endif()

set(ORVELII_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/base/libraries/_h)

# Precompiled headers: most of what a source of ours compiles is the standard library that the
# kernel's headers pull in (and, in the tests, GoogleTest), parsed again for every file. The big
# libraries and test programs parse it once. Only outside headers that our public headers
# already bring into nearly every file are listed, so no file sees declarations it did not see
# before (<cmath> stays out: which overload an unqualified maths call takes must not change).
# They are named in angle brackets, found through the include path: with g++ the compiler cache
# then sees the same relative paths in every clone and shares the precompiled header between them.
# Off unless asked for (-DORVELII_PCH=ON), since neither compiler gets it for free yet: g++ 12
# inlines the standard strings differently through a precompiled header and then warns
# (-Warray-bounds) inside libstdc++'s std::string in a few files it compiles cleanly from the
# headers; with clang, CMake names the precompiled header by its absolute path behind -Xclang,
# which the compiler cache does not make relative, so a clone in another folder misses on every
# file that uses one.
option(ORVELII_PCH "Precompile the standard headers of the big libraries and test programs" OFF)
set(ORVELII_PCH_MIN_SOURCES 6 CACHE STRING "Smallest number of sources that gets a precompiled header")
set(ORVELII_PCH_HEADERS
    <algorithm> <array> <atomic> <cstddef> <cstdint> <cstring> <deque> <functional> <map> <memory>
    <mutex> <ostream> <set> <string> <string_view> <unordered_map> <unordered_set> <utility> <vector>)
set(ORVELII_PCH_TEST_HEADERS ${ORVELII_PCH_HEADERS} <filesystem> <fstream> <sstream> <gtest/gtest.h>)

# orvelii_precompile(<target> <source count> <headers>...)
function(orvelii_precompile target count)
  if(NOT ORVELII_PCH OR count LESS ORVELII_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers)
  foreach(header IN LISTS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Clang stamps the header files' times into its precompiled header and refuses one whose headers
  # are newer: the compiler cache can only hand it on to another build folder without the stamp.
  target_compile_options(${target} PRIVATE
                         "$<$<COMPILE_LANG_AND_ID:CXX,Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# The test programs' own sources, and the libraries that only tests link, compile for debugging
# (-Og) with line tables for debug information (-g1): a test file is mostly GoogleTest's macros
# and the fixtures' set-up, compiled once and run a few times, and at -O2 -g the optimiser and
# the full debug information were about half of its compile. What a test spends its time in is
# the game's libraries, which keep the build type's flags; the line tables keep function, file
# and line in crash reports and backtraces. Only in a RelWithDebInfo build (the README's and
# CI's): a Debug build keeps full debug information for the debugger, and the benchmarks keep -O2.
set(ORVELII_TEST_FLAGS "-Og;-g1" CACHE STRING
    "Optimisation and debug flags of the test programs' own sources in a RelWithDebInfo build")

# orvelii_test_flags(<target>): a test program or a library only tests link.
function(orvelii_test_flags target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${ORVELII_TEST_FLAGS}>")
endfunction()

# orvelii_library(<name> SOURCES_DIR <dir> [LINKS <targets>...] [ALONE <files>...])
# One shared library per folder: every .cpp below SOURCES_DIR is part of it. Where the library
# compiles in batches (ORVELII_BATCH_LIBRARIES), files named in ALONE are compiled alone.
function(orvelii_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "LINKS;PRIVATE_LINKS;INCLUDES;ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp ${ARG_SOURCES_DIR}/*.c)
  add_library(${name} SHARED ${sources})
  target_compile_options(${name} PRIVATE ${ORVELII_COMMON_FLAGS})
  list(LENGTH sources count)
  orvelii_precompile(${name} ${count} ${ORVELII_PCH_HEADERS})
  target_include_directories(${name} PUBLIC ${ORVELII_PUBLIC_HEADERS} ${ARG_INCLUDES}
                                     PRIVATE ${ARG_SOURCES_DIR})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  if(ARG_PRIVATE_LINKS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  # Sources a library adds later (generated ones) are compiled alone.
  orvelii_batch_sources(${name} LIBRARY ALONE ${ARG_ALONE})
endfunction()

# orvelii_tests(<name> DIR <dir> LINKS <targets>... [FOLDERS <subfolders>...] [SERIAL <gtest filter>]
#               [LONG <gtest filter>])
# One test program per library: every .cpp in DIR and in its FOLDERS, run through ctest one test
# at a time. Headers shared by the folders' tests stay in DIR, which is on the include path.
# Tests matching SERIAL measure real time (a sound device's clock) and run alone, never beside
# other tests that would starve them of the processor. Tests matching LONG play whole game days
# or run the program in processes of their own: they may take longer than the default time-out
# on a small or busy machine before a hung one is failed; they start first (a high cost) so that
# a fresh build folder, which has no run times yet, does not end waiting on one started last.
function(orvelii_tests name)
  cmake_parse_arguments(ARG "" "DIR;SERIAL;LONG" "LINKS;FOLDERS" ${ARGN})
  if(NOT ORVELII_BUILD_TESTS)
    return()
  endif()
  set(globs ${ARG_DIR}/*.cpp)
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND globs ${ARG_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ORVELII_COMMON_FLAGS})
  orvelii_test_flags(${name})
  list(LENGTH sources count)
  orvelii_precompile(${name} ${count} ${ORVELII_PCH_TEST_HEADERS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main pthread)
  target_include_directories(${name} PRIVATE ${ARG_DIR})
  set(test_environment)
  # A long test plays game days; the thread sanitizer runs them several times slower.
  set(long_timeout 1200)
  if(ORVELII_SANITIZE MATCHES "thread")
    set(long_timeout 3600)
  endif()
  if(ORVELII_SANITIZE)
    # Leaks and races inside outside libraries are not ours to mend; the lists say which.
    # (The thread sanitizer cannot be combined with the leak checker: one list at a time.)
    if(ORVELII_SANITIZE MATCHES "thread")
      set(test_environment ENVIRONMENT
          "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan-suppressions.txt")
    else()
      set(test_environment ENVIRONMENT
          "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt:print_suppressions=0")
    endif()
  endif()
  set(set_apart)
  if(ARG_SERIAL)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         TEST_FILTER "${ARG_SERIAL}" PROPERTIES RUN_SERIAL TRUE ${test_environment})
    list(APPEND set_apart ${ARG_SERIAL})
  endif()
  if(ARG_LONG)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         TEST_FILTER "${ARG_LONG}"
                         PROPERTIES TIMEOUT ${long_timeout} COST 1000 ${test_environment})
    list(APPEND set_apart ${ARG_LONG})
  endif()
  if(set_apart)
    list(JOIN set_apart ":" set_apart)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         TEST_FILTER "-${set_apart}" PROPERTIES ${test_environment})
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         PROPERTIES ${test_environment})
  endif()
endfunction()

# Fuzz build (clang only): every library is instrumented and each reader of outside bytes gets
# a libFuzzer target. scripts/test-all.sh builds it in its own folder and runs each target
# for a short while before the unit tests.
option(ORVELII_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(ORVELII_FUZZ)
  # Undefined behaviour stops the run like any other finding, so that it fails the gate. The OS
  # layer leaves fatal signals to libFuzzer and the sanitizers there: their report and the
  # reproducer file are what the runner shows.
  # Line tables are all the sanitizers' and libFuzzer's stacks need (function, file, line); the
  # full debug information only made every file of this second build slower to compile.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_definitions(ORVELII_FUZZ_BUILD)
endif()

# orvelii_fuzzers(DIR <dir> LINKS <targets>...)
# One target per .cpp in DIR, named fuzz_<file stem>; seeds, if any, in DIR/corpus/<stem>/;
# libFuzzer flags of its own (one a line, e.g. -max_len=...), if any, in DIR/corpus/<stem>.options.
function(orvelii_fuzzers)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
  if(NOT ORVELII_FUZZ)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(fuzz_${stem} ${source})
    target_link_libraries(fuzz_${stem} PRIVATE ${ARG_LINKS})
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    # The runner finds every target at the top of the build folder.
    set_target_properties(fuzz_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    set_property(GLOBAL APPEND PROPERTY ORVELII_FUZZ_TARGETS "fuzz_${stem}|${ARG_DIR}/corpus/${stem}")
  endforeach()
endfunction()

# orvelii_fuzz_gate(SOURCE <file> LINKS <targets>...)
# The runner's own check: a target that faults on purpose, so that the runner can make sure a
# crash ends in libFuzzer's report and a reproducer. Not in the list of targets to run.
function(orvelii_fuzz_gate)
  cmake_parse_arguments(ARG "" "SOURCE" "LINKS" ${ARGN})
  if(NOT ORVELII_FUZZ)
    return()
  endif()
  add_executable(fuzz_gate_check ${ARG_SOURCE})
  target_link_libraries(fuzz_gate_check PRIVATE ${ARG_LINKS})
  target_link_options(fuzz_gate_check PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_gate_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# Writes the list of fuzz targets and their seed folders for the runner script.
function(orvelii_write_fuzz_list)
  get_property(targets GLOBAL PROPERTY ORVELII_FUZZ_TARGETS)
  string(REPLACE ";" "\n" lines "${targets}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${lines}\n")
endfunction()

# orvelii_test_paths(<target> NAME=VALUE...)
# Folders and programs of this checkout and its build folder that a test or benchmark program
# reads, each as the macro NAME (a C string). They live in one generated source file of the
# target, not on the compile line of every file: a compile line that names the checkout's folder
# differs in every clone, and the compiler cache would miss on every file of the program in a
# fresh checkout. Values may hold generator expressions.
function(orvelii_test_paths target)
  set(declarations "// Generated by orvelii_test_paths: the paths of ${target}.\n#pragma once\n")
  set(definitions "#include \"${target}_paths.h\"\n")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} name)
    math(EXPR start "${split} + 1")
    string(SUBSTRING "${entry}" ${start} -1 value)
    string(APPEND declarations "extern \"C\" char const ${name}_PATH[];\n")
    string(APPEND definitions "extern \"C\" char const ${name}_PATH[] = \"${value}\";\n")
    target_compile_definitions(${target} PRIVATE ${name}=${name}_PATH)
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  file(GENERATE OUTPUT ${folder}/${target}_paths.h CONTENT "${declarations}")
  file(GENERATE OUTPUT ${folder}/${target}_paths.cpp CONTENT "${definitions}")
  target_sources(${target} PRIVATE ${folder}/${target}_paths.cpp)
  # Every file of the program sees the declarations, as it saw the macros before. A precompiled
  # header must come before anything else a file includes, so with one the declarations join it.
  get_target_property(precompiled ${target} PRECOMPILE_HEADERS)
  if(precompiled)
    target_include_directories(${target} PRIVATE ${folder})
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${target}_paths.h>>")
  else()
    target_compile_options(${target} PRIVATE -include ${folder}/${target}_paths.h)
  endif()
endfunction()

# Test sources compiled in batches: each test file parses the standard library, GoogleTest and
# the fixtures' headers again, which is most of its compile at the test programs' flags. A
# batch is one generated source that includes a few test files of one folder, so the headers are
# parsed once for them all. Rebuilding after a change to one test file recompiles its batch.
# The batches include their files by paths relative to the generated file (the build folder is
# inside the checkout), so the compiler cache sees the same lines in every clone; CMake's own
# unity builds write absolute paths and would miss in each fresh clone. A batch file is written
# only when its content changes, so configuring again rebuilds nothing.
# Off (-DORVELII_BATCH_TESTS=OFF) to compile each test file alone, e.g. while working on one.
option(ORVELII_BATCH_TESTS "Compile the test programs' sources in batches" ON)
set(ORVELII_BATCH_SIZE 16 CACHE STRING "Test sources in one batch")
# Nobody works on a library in the fuzz build or in the README's build from scratch
# (scripts/test-all.sh turns this on): there the libraries, the program's and the tools' among
# them, compile in batches too. A developer's own build keeps each library source alone, so that
# a change to one recompiles only that file.
option(ORVELII_BATCH_LIBRARIES "Compile the libraries' sources in batches" ${ORVELII_FUZZ})
set(ORVELII_LIBRARY_BATCH_SIZE 16 CACHE STRING "Library sources in one batch")

# orvelii_batch_sources(<target> [LIBRARY] [SIZE <n>] [ALONE <files>...])
# Replaces the target's sources of the checkout by batches of at most SIZE (default
# ORVELII_BATCH_SIZE, or ORVELII_LIBRARY_BATCH_SIZE for a LIBRARY) files of one folder each.
# Files named in ALONE (relative to the current source folder) are compiled alone, as are
# generated sources. Call it after the last target_sources of the target. A test program is
# batched with ORVELII_BATCH_TESTS, a library with ORVELII_BATCH_LIBRARIES.
function(orvelii_batch_sources target)
  cmake_parse_arguments(ARG "LIBRARY" "SIZE" "ALONE" ${ARGN})
  set(enabled ${ORVELII_BATCH_TESTS})
  set(size ${ORVELII_BATCH_SIZE})
  set(kind "test sources")
  if(ARG_LIBRARY)
    set(enabled ${ORVELII_BATCH_LIBRARIES})
    set(size ${ORVELII_LIBRARY_BATCH_SIZE})
    set(kind "sources")
  endif()
  if(NOT enabled OR NOT TARGET ${target})
    return()
  endif()
  if(ARG_SIZE)
    set(size ${ARG_SIZE})
  endif()
  set(alone)
  foreach(file IN LISTS ARG_ALONE)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND alone ${file})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  set(kept)
  set(folders)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
    string(FIND "${path}" "${PROJECT_SOURCE_DIR}/" in_checkout)
    if(NOT path MATCHES "\\.cpp$" OR NOT in_build EQUAL -1 OR NOT in_checkout EQUAL 0
       OR path IN_LIST alone)
      list(APPEND kept ${source})
      continue()
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH folder_name ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder_name}" folder_id)
    list(APPEND folders ${folder_id})
    set(folder_path_${folder_id} ${folder})
    list(APPEND files_${folder_id} ${path})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  set(batches)
  foreach(folder_id IN LISTS folders)
    # Files in name order, cut into batches of one folder: a file added or removed moves only
    # the batches of its own folder.
    list(SORT files_${folder_id})
    list(LENGTH files_${folder_id} count)
    math(EXPR batch_count "(${count} + ${size} - 1) / ${size}")
    # Spread the files evenly over the batches, so no batch is much smaller than the others.
    math(EXPR per_batch "(${count} + ${batch_count} - 1) / ${batch_count}")
    set(index 0)
    set(number 1)
    while(index LESS count)
      set(content "// Generated by orvelii_batch_sources: ${kind} of ${target} compiled together.\n")
      math(EXPR end "${index} + ${per_batch}")
      while(index LESS end AND index LESS count)
        list(GET files_${folder_id} ${index} file)
        file(RELATIVE_PATH include ${batch_dir} ${file})
        string(APPEND content "#include \"${include}\"\n")
        math(EXPR index "${index} + 1")
      endwhile()
      set(batch ${batch_dir}/${folder_id}_${number}.cpp)
      set(old_content "")
      if(EXISTS ${batch})
        file(READ ${batch} old_content)
      endif()
      if(NOT old_content STREQUAL content)
        file(WRITE ${batch} "${content}")
      endif()
      list(APPEND batches ${batch})
      math(EXPR number "${number} + 1")
    endwhile()
  endforeach()
  # Batches of an earlier configuration that are no longer made.
  file(GLOB old_batches ${batch_dir}/*.cpp)
  foreach(old IN LISTS old_batches)
    if(NOT old IN_LIST batches)
      file(REMOVE ${old})
    endif()
  endforeach()
  # The compiler lists the included test files among a batch's dependencies, as it does headers.
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()
