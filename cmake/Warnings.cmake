# Every first-party target gets the same strict warnings; third-party headers come in as SYSTEM includes.
function(vormelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror)
  # GCC 12 reports impossible overlaps inside std::string's inlined copies at -O3 (its bug 105329); the warning
  # says nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # A unity batch includes .cpp files, so GCC takes a class that keeps a file-local type as a member for a header's
  # class that leaks one; compiled alone, the same file is clean.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
