# Every first-party target gets the same strict warnings; third-party headers come in as SYSTEM includes.
function(vormelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror)
endfunction()
