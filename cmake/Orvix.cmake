# Shared build settings and helpers for every module.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(ORVIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false -Wrestrict positives inside std::string at -O2, and false
  # -Wnull-dereference ones inside vector::insert and shared_ptr (the check needs -O2, so the
  # release build is the only one it ever runs in).
  list(APPEND ORVIX_WARNINGS -Wno-restrict -Wno-null-dereference)
endif()

set(ORVIX_SANITIZER_FLAGS "")
if(ORVIX_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORVIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  add_compile_options(${ORVIX_SANITIZER_FLAGS})
  add_link_options(${ORVIX_SANITIZER_FLAGS})
  # Each test program links most of the tree, whose sanitizer data is mostly relocated pointers:
  # packed relocations and compressed debug information keep a build's programs a third smaller,
  # with the same code and stack traces.
  add_link_options(-Wl,-z,pack-relative-relocs -Wl,--compress-debug-sections=zlib)
  # Thin archives name their objects instead of copying them.
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()

# orvix_add_modules(<layer>): adds <layer> itself when it has a CMakeLists.txt, else every
# direct sub-folder of <layer> that has one, in name order.
function(orvix_add_modules layer)
  set(root ${CMAKE_SOURCE_DIR}/${layer})
  if(NOT IS_DIRECTORY ${root})
    return()
  endif()
  if(EXISTS ${root}/CMakeLists.txt)
    add_subdirectory(${root} ${CMAKE_BINARY_DIR}/${layer})
    return()
  endif()
  file(GLOB children RELATIVE ${root} CONFIGURE_DEPENDS ${root}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${root}/${child} AND EXISTS ${root}/${child}/CMakeLists.txt)
      add_subdirectory(${root}/${child} ${CMAKE_BINARY_DIR}/${layer}/${child})
    endif()
  endforeach()
endfunction()

# orvix_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose headers are included from the project root ("engine/core/Log.h"); with
# no sources, a library of headers only.
function(orvix_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    if(ARG_PRIVATE_DEPS)
      message(FATAL_ERROR "${target}: a library of headers only has no private links")
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${ORVIX_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVIX_LIBRARIES ${target})
endfunction()

# An executable of the tree: its sources, built with the tree's includes and warnings, and its links.
function(orvix_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVIX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
endfunction()

# What a test or benchmark executable needs beyond its links: NEEDS <targets> are built first
# (generated content, assets, the programs it starts); GENERATED gives the code the generated
# content's folder as ORVIX_GENERATED_DIR; DEFINES adds further compile definitions.
function(orvix_executable_needs target)
  # Takes the caller's whole argument list and keeps only its own keywords.
  cmake_parse_arguments(ARG "GENERATED" "" "NEEDS;DEFINES;SOURCES;DEPS" ${ARGN})
  if(ARG_NEEDS)
    add_dependencies(${target} ${ARG_NEEDS})
  endif()
  if(ARG_GENERATED)
    target_compile_definitions(${target} PRIVATE ORVIX_GENERATED_DIR="${CMAKE_BINARY_DIR}/generated")
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  endif()
endfunction()

# orvix_test(<target> SOURCES ... [DEPS ...] [NEEDS ...] [GENERATED] [DEFINES ...])
# A GoogleTest executable; each test case becomes one CTest test.
function(orvix_test target)
  if(NOT ORVIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GENERATED" "" "SOURCES;DEPS;NEEDS;DEFINES" ${ARGN})
  orvix_program(${target} SOURCES ${ARG_SOURCES}
                LINKS ${ARG_DEPS} orvix_engine_testing GTest::gmock GTest::gtest_main)
  orvix_executable_needs(${target} ${ARGN})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# orvix_bench(<target> SOURCES ... [DEPS ...] [NEEDS ...] [GENERATED] [DEFINES ...])
# A benchmark executable, put in the build's bench folder where ./bench.sh finds it.
function(orvix_bench target)
  if(NOT ORVIX_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "GENERATED" "" "SOURCES;DEPS;NEEDS;DEFINES" ${ARGN})
  orvix_program(${target} SOURCES ${ARG_SOURCES} LINKS ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  orvix_executable_needs(${target} ${ARGN})
endfunction()

# orvix_fuzzer(<name> SOURCES ... [DEPS ...])
# A fuzz target: the sources define LLVMFuzzerTestOneInput, which checks what the reader
# promises and aborts when it breaks. Its inputs live beside the module: fuzz/seeds/<name>/ (a
# few small files that start the corpus) and fuzz/regressions/<name>/ (every input that once
# failed, kept). With clang and ORVIX_BUILD_FUZZERS it is the libFuzzer program
# fuzzers/fuzz_<name>, which scripts/fuzz.sh runs; with the tests, fuzz_<name>_replay runs the same
# function on the seeds and regressions as the test fuzz.<name>.ReplaysItsInputs, so the suite
# checks them without clang.
function(orvix_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "the fuzz target ${name} has no seed folder ${seeds}")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVIX_FUZZERS ${name})
  # Read by scripts/fuzz.sh: the folders the corpus starts from.
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.inputs "${seeds}\n${regressions}\n")
  if(ORVIX_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    orvix_program(fuzz_${name} SOURCES ${ARG_SOURCES} LINKS ${ARG_DEPS})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  endif()
  if(ORVIX_BUILD_TESTS)
    orvix_program(fuzz_${name}_replay SOURCES ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/engine/testing/fuzz/FuzzReplayMain.cpp
                  LINKS ${ARG_DEPS})
    add_test(NAME fuzz.${name}.ReplaysItsInputs COMMAND fuzz_${name}_replay ${seeds} ${regressions})
    set_tests_properties(fuzz.${name}.ReplaysItsInputs PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()

# Writes the fuzz targets' names, one a line, for the check that scripts/fuzz.sh lists them all.
function(orvix_write_fuzzer_list)
  get_property(names GLOBAL PROPERTY ORVIX_FUZZERS)
  list(SORT names)
  list(JOIN names "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/targets.txt "${text}\n")
endfunction()
