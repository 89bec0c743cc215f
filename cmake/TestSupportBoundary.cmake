# Test support (fixtures, scripted peers, simulators) lives in folders named
# testing/ and in test-only targets. A library or program of the product that
# included it would ship test code and tie the product to the simulators, so
# configuring fails when a product source, or the header beside it, includes
# a header from a testing/ folder. fuzz/ and bench/ are test code themselves.
function(veltrano_forbid_test_support name)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(relative MATCHES "(^|/)testing/" OR relative MATCHES "^(fuzz|bench)/")
      continue()
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(stem "${path}" NAME_WE)
    foreach(file IN ITEMS "${path}" "${folder}/${stem}.h")
      if(NOT EXISTS "${file}")
        continue()
      endif()
      file(STRINGS "${file}" includes REGEX "^#include \"([^\"]*/)?testing/")
      if(includes)
        file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${file}")
        list(GET includes 0 first)
        message(FATAL_ERROR "${name}: ${shown} includes test support (${first}); "
                            "only tests and targets under a testing/ folder may")
      endif()
    endforeach()
  endforeach()
endfunction()
