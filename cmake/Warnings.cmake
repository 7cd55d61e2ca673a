# Every first-party target gets the same strict warnings; third-party headers come in as SYSTEM includes.
function(vormelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror)
  # GCC 12 reports impossible overlaps inside std::string's inlined copies at -O3 (its bug 105329); the warning
  # says nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
