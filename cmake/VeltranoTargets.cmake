# Helpers that every folder uses to declare its libraries, programs and tests
# the same way.

include(${CMAKE_CURRENT_LIST_DIR}/TestSupportBoundary.cmake)

set(VELTRANO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Each target compiles its sources in units of up to 16 files (a unity build):
# the heavy headers (Qt Widgets, GoogleTest/GMock) are then read once a unit
# instead of once a file, which takes most of the processor time out of a
# cold build. Names local to a source file must therefore differ between the
# files of a target. VELTRANO_UNITY_BUILD=OFF compiles every file on its own,
# to check that each one includes what it uses.
option(VELTRANO_UNITY_BUILD "Compile each target's sources in units of up to 16 files" ON)

function(veltrano_unity_build name)
  if(VELTRANO_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# veltrano_library(name SOURCES ... [LIBS ...] [QT])
# A static library of our own code with the project's warnings.
function(veltrano_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  veltrano_forbid_test_support(${name} ${ARG_SOURCES})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  veltrano_unity_build(${name})
endfunction()

# veltrano_program(name SOURCES ... [LIBS ...])
function(veltrano_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  veltrano_forbid_test_support(${name} ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# veltrano_test(name SOURCES ... [LIBS ...] [DBUS] [TIMEOUT seconds] [LABELS ...])
# A GoogleTest program registered with CTest. Qt runs offscreen; DBUS runs the
# test inside a private session bus of its own. Tests find the source tree
# and their output folder through VELTRANO_SOURCE_DIR and VELTRANO_TEST_OUTPUT.
function(veltrano_test name)
  cmake_parse_arguments(ARG "DBUS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test source is compiled far more often than its program runs, and the
  # code under test keeps the preset's optimisation: in the optimised preset
  # the test sources themselves are compiled unoptimised with line tables
  # only, which halves their compile time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
  veltrano_unity_build(${name})
  if(ARG_DBUS)
    add_test(NAME ${name} COMMAND dbus-run-session -- $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(out ${PROJECT_BINARY_DIR}/test-output/${name})
  file(MAKE_DIRECTORY ${out})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTRANO_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELTRANO_BINARY_DIR=${PROJECT_BINARY_DIR};VELTRANO_TEST_OUTPUT=${out};ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# veltrano_benchmark(name SOURCES ... [LIBS ...])
function(veltrano_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
