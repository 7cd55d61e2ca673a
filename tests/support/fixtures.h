#pragma once

#include <filesystem>
#include <string>

namespace vormelle::testing {

// A document of the import fixtures folder.
inline std::filesystem::path import_fixture(const std::string& name)
{
    return std::filesystem::path(VORMELLE_TEST_FIXTURES) / "import" / name;
}

// A short scene and a revised draft of it (tests/fixtures/revision).
inline std::filesystem::path revision_fixture(const std::string& name)
{
    return std::filesystem::path(VORMELLE_TEST_FIXTURES) / "revision" / name;
}

} // namespace vormelle::testing
