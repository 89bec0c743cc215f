# Helpers that every folder uses to declare its libraries, programs and tests
# the same way.

set(VELTRANO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
set(VELTRANO_UNITY_TESTS OFF CACHE BOOL "")
set(VELTRANO_UNITY_BATCH 8 CACHE STRING "")

# veltrano_library(name SOURCES ... [LIBS ...] [QT])
# A static library of our own code with the project's warnings.
function(veltrano_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# veltrano_program(name SOURCES ... [LIBS ...])
function(veltrano_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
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
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VELTRANO_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${VELTRANO_UNITY_BATCH})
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
