# One precompiled GoogleTest/GMock header for every test program. Parsing
# the two headers costs a test source more than its own code; compiled once
# per build folder, each test source loads them instead.
#
# GCC takes a precompiled header only when code-generation options match:
# the holder and the tests are both compiled -fPIC (Qt asks for it anyway),
# and defines a test adds (paths, Qt modules) do not touch these headers.
# Other compilers (the fuzz preset's clang) compile the headers as before.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_library(veltrano_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
  target_link_libraries(veltrano_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(veltrano_test_pch PRIVATE -fPIC)
  target_precompile_headers(veltrano_test_pch PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
endif()

# Lets test program `name` use the shared header.
function(veltrano_use_test_pch name)
  if(TARGET veltrano_test_pch)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM veltrano_test_pch)
  endif()
endfunction()
