# Every first-party target gets the same strict warnings; third-party headers come in as SYSTEM includes.
function(vormelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror)
  # Once it inlines std::string's copies (-O2 and up, and more so in a unity batch or under ThreadSanitizer), GCC 12
  # reports overlaps, overflows, overreads and out-of-bounds pointers inside them that cannot happen (its bugs
  # 105329, 105651 and 105762); the warnings say nothing about our code there, and the sanitizer builds check the
  # real accesses.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-array-bounds)
  endif()
  # A unity batch includes .cpp files, so GCC takes a class that keeps a file-local type as a member for a header's
  # class that leaks one; compiled alone, the same file is clean.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
