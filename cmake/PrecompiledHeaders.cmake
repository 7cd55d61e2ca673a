# Nearly every translation unit includes the standard containers, nlohmann/json and spdlog, and every test
# GoogleTest: parsed once per target instead of once per file, they stop dominating the build. Targets that share
# the same flags reuse one precompiled header instead of building their own.

set(VORMELLE_CORE_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional>
  <set> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp> <spdlog/spdlog.h>)
set(VORMELLE_TEST_PCH_HEADERS ${VORMELLE_CORE_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
set(VORMELLE_UI_PCH_HEADERS ${VORMELLE_CORE_PCH_HEADERS} <QtWidgets>)

function(vormelle_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# Reuses the precompiled header of `from`; both targets are built with the same warnings and flags.
function(vormelle_reuse_precompiled target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
endfunction()
