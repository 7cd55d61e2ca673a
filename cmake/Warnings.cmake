# Every first-party target gets the same strict warnings; third-party headers come in as SYSTEM includes.
function(vormelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror)
  # GCC 12 reports impossible overlaps inside std::string's inlined copies at -O3 (its bug 105329); the warning
  # says nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # Under ThreadSanitizer at -O2, GCC 12 reports overflows and overreads inside std::string's inlined copies that
  # cannot happen; the more a unity batch inlines, the more of them. The other builds keep both warnings.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  # A unity batch includes .cpp files, so GCC takes a class that keeps a file-local type as a member for a header's
  # class that leaks one; compiled alone, the same file is clean.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
