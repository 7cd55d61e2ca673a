#pragma once

#include <filesystem>
#include <string>

namespace vormelle::testing {

// A document of the import fixtures folder.
inline std::filesystem::path import_fixture(const std::string& name)
{
    return std::filesystem::path(VORMELLE_TEST_FIXTURES) / "import" / name;
}

} // namespace vormelle::testing
