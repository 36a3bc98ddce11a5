# Build conventions shared by every module: warnings, sanitizers, ccache, and the helpers that turn a folder
# into a library, a test executable, a benchmark or a fuzz target.
include_guard(GLOBAL)

find_program(WAKELOOP_CCACHE ccache)
if(WAKELOOP_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${WAKELOOP_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${WAKELOOP_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
# An override without `override` is where a changed or misspelt signature quietly declares a new function,
# and the base's version (for abstract operations, a throw) runs instead.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>)
# Off for players' builds, where a newer compiler's new warning must not stop the game from building.
if(WAKELOOP_WERROR)
  add_compile_options(-Werror)
endif()
# lld links the game's programs and tests several times faster than the default linker. Its default build id
# is 8 bytes; the crash reports name each image by a 16-byte id at least, as the default linker's SHA-1 gives.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" WAKELOOP_HAVE_LLD)
if(WAKELOOP_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--build-id=sha1)
endif()

# SDL's intrinsics header drags every SIMD header into each file that includes SDL.
add_compile_definitions(SDL_DISABLE_IMMINTRIN_H GL_GLEXT_PROTOTYPES)

if(WAKELOOP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Line tables are all that a sanitizer's report and a crash report read; full debug information would
  # double the time to compile and link the test build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  endif()
elseif(NOT WAKELOOP_TSAN)
  # Frame pointers in all of our own code, Release included (the sanitizer builds have them already): the
  # crash reporter walks a crashed thread's stack along them, and without them the walk would follow
  # whatever the register happened to hold.
  add_compile_options(-fno-omit-frame-pointer)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  add_compile_options(-mno-omit-leaf-frame-pointer)
endif()

if(WAKELOOP_TSAN)
  if(WAKELOOP_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot share a build")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  endif()
endif()

# ./test compiles each module's sources in batches, one translation unit a batch: the headers and the inline
# code they share are compiled once a batch instead of once a file, which halves the time of a clean build.
# File-local names must therefore be unique within a module. Players' builds compile file by file, which
# also keeps every file compiling on its own includes.
if(WAKELOOP_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # GCC takes a batch's sources for headers and warns of their file-local types in classes they define.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# wkl_sanitizer_options(TARGET): a program of the sanitizer build carries the runtime settings it needs, so
# that it behaves the same however and from wherever it is started.
function(wkl_sanitizer_options target)
  if(WAKELOOP_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  endif()
endfunction()

# wkl_program(TARGET): a program that opens the game's window and reads the bundle: the sanitizer build's
# runtime settings, the GL driver kept loaded to the end (so that leak reports inside it can be attributed
# and suppressed), the project's version, and the bundle drawn before it runs.
function(wkl_program target)
  wkl_sanitizer_options(${target})
  wkl_no_fuzz_coverage(${target})
  if(WAKELOOP_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ResidentGLDriver.cpp)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  endif()
  target_compile_definitions(${target} PRIVATE WAKELOOP_VERSION="${PROJECT_VERSION}")
  add_dependencies(${target} bundle)
endfunction()

set(WAKELOOP_HAVE_LIBFUZZER OFF)
if(WAKELOOP_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles(
    "#include <cstdint>
     #include <cstddef>
     extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }" WAKELOOP_LIBFUZZER_WORKS)
  unset(CMAKE_REQUIRED_FLAGS)
  if(WAKELOOP_LIBFUZZER_WORKS)
    set(WAKELOOP_HAVE_LIBFUZZER ON)
    # Coverage counters in our own code so that the fuzzers can steer into it.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# wkl_no_fuzz_coverage(TARGET): a target whose own code no fuzzer runs (tests, benchmarks, programs) compiles
# without the coverage counters, a fifth faster; the libraries it links keep theirs.
function(wkl_no_fuzz_coverage target)
  if(WAKELOOP_HAVE_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# wkl_soname(OUT LIBRARY FALLBACK): the name the dynamic loader knows a linkable library by ("libfoo.so.1"),
# for code that opens it itself on first use; FALLBACK when LIBRARY's real file does not tell.
function(wkl_soname out library fallback)
  get_filename_component(file "${library}" REALPATH)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^(lib[^/]*\\.so\\.[0-9]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${fallback}" PARENT_SCOPE)
  endif()
endfunction()

# wkl_module(NAME [RECURSE] DEPS ...): a static library of every .cpp in the current folder (main.cpp
# excepted); with RECURSE also of its sub-folders, for a module whose files are grouped into rooms.
# Folders without sources yet become interface libraries so that their dependants can already name them.
function(wkl_module name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# wkl_test_flags(TARGET): how the tests' own code compiles, for the test executables and the headers they
# share precompiled (tests/CMakeLists.txt), which a compiler takes only with the flags it was built with.
function(wkl_test_flags target)
  wkl_no_fuzz_coverage(${target})
  if(WAKELOOP_SANITIZE OR WAKELOOP_TSAN)
    # What runs hot in a test is the game's code, compiled optimised in its libraries; the tests' own code
    # compiles three times faster unoptimised.
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# wkl_test_headers(TARGET): every C++ source of the target reads GoogleTest's and GoogleMock's headers first,
# as if it included them itself, in every build alike. With clang (./test) they come precompiled once for
# all the tests (tests/CMakeLists.txt): they are most of what a test source costs to compile, in its batch
# and again in the check of each source on its own. GCC reads them as text: its precompiled form of the
# standard library's headers turns its -O3 array-bounds and string-overflow checks on the library's own
# copies, a false warning in every test that adds strings.
function(wkl_test_headers target)
  if(TARGET wkl_test_pch)
    target_precompile_headers(${target} REUSE_FROM wkl_test_pch)
    wkl_test_pch_cache(${target})
  else()
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include gtest/gtest.h>"
                                             "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include gmock/gmock.h>")
  endif()
endfunction()

# wkl_test_pch_cache(TARGET): ccache keeps a compile that reads a precompiled header only when told to trust
# the header's macros and time stamps, which the build keeps in step itself.
function(wkl_test_pch_cache target)
  if(WAKELOOP_CCACHE)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
                                                                 ${WAKELOOP_CCACHE})
  endif()
endfunction()

# The environment every test runs in: a private home, no display, no sound card needed, the generated bundle.
set(WAKELOOP_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(WAKELOOP_TEST_ENV
    "HOME=${WAKELOOP_TEST_HOME}"
    "XDG_DATA_HOME=${WAKELOOP_TEST_HOME}/data"
    "XDG_CONFIG_HOME=${WAKELOOP_TEST_HOME}/config"
    "XDG_CACHE_HOME=${WAKELOOP_TEST_HOME}/cache"
    "XDG_STATE_HOME=${WAKELOOP_TEST_HOME}/state"
    "WAKELOOP_BUNDLE=${WAKELOOP_BUNDLE_DIR}"
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "ALSOFT_DRIVERS=null"
    # No drawing thread: the main thread rasterises. A test binary that draws has no destroy that waits out
    # the thread signalling a fence of Mesa's software rasteriser (the programs have, see VLRasteriserThreads),
    # and many tests run at once; the tests of the programs' own threads unset it.
    "LP_NUM_THREADS=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# A program that runs its arguments in that environment, for runners that cannot take an environment list.
set(WAKELOOP_TEST_RUNNER ${CMAKE_BINARY_DIR}/test-env)
set(runner_script "#!/bin/sh\nexec env")
foreach(assignment IN LISTS WAKELOOP_TEST_ENV)
  string(APPEND runner_script " '${assignment}'")
endforeach()
string(APPEND runner_script " \"$@\"\n")
file(CONFIGURE OUTPUT ${WAKELOOP_TEST_RUNNER} CONTENT "${runner_script}" @ONLY)
file(CHMOD ${WAKELOOP_TEST_RUNNER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

include(${CMAKE_CURRENT_LIST_DIR}/ProgramTests.cmake)

# wkl_tests(LABEL [RECURSE] DEPS ...): one GoogleTest executable of every .cpp in the current folder (with
# RECURSE also in its sub-folders, as the module's rooms), registered with ctest as one entry under the
# module's label: the whole binary in one process, which is what keeps a full run within a CI budget (a
# sanitized process takes about a second to start). Every test sets up and tears down what it shares, so
# the tests hold in any order (GTEST_SHUFFLE=1 shuffles them). A test that must own its process (it
# installs signal handlers, forks, or leaves the process changed) lives in a suite whose name ends in
# "OwnProcess" and begins with OWN_PROCESS() (tests/ForkedChild.h): those are left out of the whole run and
# get a ctest entry each, where they run alone; run beside other tests, each runs itself in a fresh process.
function(wkl_tests label)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" target "${rel}")
  set(target "test_${target}")
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/ResidentGLDriver.cpp
                           ${PROJECT_SOURCE_DIR}/tests/support/TestWatchdog.cpp
                           ${PROJECT_SOURCE_DIR}/tests/support/ChildProcesses.cpp)
  wkl_sanitizer_options(${target})
  wkl_test_flags(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main ${CMAKE_DL_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  wkl_test_headers(${target})
  if(TARGET bundle)
    add_dependencies(${target} bundle)
  endif()
  add_test(NAME ${target} COMMAND ${WAKELOOP_TEST_RUNNER} $<TARGET_FILE:${target}> --gtest_brief=1
                                  --gtest_filter=-*OwnProcess*.*)
  set_tests_properties(${target} PROPERTIES LABELS ${label})
  # The tests that own their process, one process each, listed by the binary when ctest runs (only where a
  # source names such a suite: listing costs a process start too).
  set(own_process OFF)
  foreach(source ${sources})
    file(STRINGS ${source} mentions REGEX "OwnProcess" LIMIT_COUNT 1)
    if(mentions)
      set(own_process ON)
    endif()
  endforeach()
  if(own_process)
    # GoogleTest's discovery splits a list-valued property into words, so the test environment would reach
    # its tests as HOME alone; each test starts through the environment runner instead. A sanitized binary
    # lists its tests in a second, but on a loaded machine in more than the default five.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${WAKELOOP_TEST_RUNNER})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*OwnProcess*.*"
                         PROPERTIES LABELS ${label})
  endif()
endfunction()

# wkl_bench(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
function(wkl_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/ResidentGLDriver.cpp)
  wkl_sanitizer_options(${name})
  wkl_no_fuzz_coverage(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main ${CMAKE_DL_LIBS})
  if(WAKELOOP_SANITIZE)
    # A sanitized build measures nothing worth reading; there the benchmarks are only kept compiling.
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# wkl_fuzz(NAME LABEL SOURCE ... DEPS ... CORPUS dir [SEARCH_SECONDS n]): a libFuzzer target, and a ctest
# entry that replays its seed corpus so that every crash once found stays fixed, then searches on from a
# fixed seed for n seconds (3 by default).
function(wkl_fuzz name label)
  cmake_parse_arguments(ARG "" "CORPUS;SEARCH_SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SEARCH_SECONDS)
    set(ARG_SEARCH_SECONDS 3)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/ResidentGLDriver.cpp)
  wkl_sanitizer_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${CMAKE_DL_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # The harness only hands the input over; the game's code it reaches is compiled optimised in its libraries.
  target_compile_options(${name} PRIVATE -O0)
  # The corpus replay first, then a seeded search of a few seconds: quick enough for every test run; a
  # target whose faults hide deeper searches longer.
  set(seeds)
  if(ARG_CORPUS)
    set(seeds ${ARG_CORPUS})
  endif()
  # New inputs go to a scratch folder in the build tree, never into the committed seeds. The entry also
  # fails when the target prints a line for each input or leaves files in the temporary folder.
  set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-fuzz-entry.sh ${scratch}
           ${CMAKE_BINARY_DIR}/fuzz-runs/${name}
           $<TARGET_FILE:${name}> -seed=1 -max_total_time=${ARG_SEARCH_SECONDS} -artifact_prefix=${scratch}/ ${scratch} ${seeds})
  # A target that saves what it loaded writes into its own data folders, never into the ones the other tests
  # share.
  set_tests_properties(${name} PROPERTIES LABELS "${label};fuzz"
                       ENVIRONMENT "${WAKELOOP_TEST_ENV};XDG_DATA_HOME=${scratch}/home/data;XDG_CONFIG_HOME=${scratch}/home/config;XDG_CACHE_HOME=${scratch}/home/cache;XDG_STATE_HOME=${scratch}/home/state")
endfunction()
