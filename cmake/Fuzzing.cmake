# VELTRANO_FUZZ builds the fuzz targets of fuzz/ as libFuzzer programs. The
# whole tree is then compiled with clang, coverage and the sanitizers, so the
# fuzzer sees into the parsers it drives; use a build folder of its own
# (preset "fuzz"). Without the option only the corpus replays are built.
option(VELTRANO_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

if(VELTRANO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELTRANO_FUZZ needs clang (configure with the \"fuzz\" preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
