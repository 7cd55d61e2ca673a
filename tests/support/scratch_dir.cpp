/*
 * Provides file-system and environment fixtures for tests. These are a uniquely named temporary
 * directory removed on destruction, a whole-file reader, an environment variable restored when it
 * goes out of scope, and an application directory rooted in a scratch folder through
 * XDG_CONFIG_HOME.
 */
#include "support/scratch_dir.h"

#include "core/app/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vormelle::testing {
namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("vormelle-test-" + std::to_string(random()));
        // create_directory returns false when the name already exists, so a clash just draws
        // another random number; after 100 clashes in a row, the constructor throws.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // Owner permissions are restored first, so a test that made the folder read-only or unreadable
    // does not stop remove_all. Errors are ignored because the destructor must not throw.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

fs::path ScratchDir::write(const fs::path& relative, const std::string& content) const
{
    fs::path target = m_path / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << content;
    return target;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
{
    // If the variable was unset, m_previous stays empty, so the destructor unsets it again rather
    // than setting it to an empty string.
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_previous)
        ::setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// m_root is declared before m_config, so the folder exists before XDG_CONFIG_HOME points at it,
// and ensure_app_dirs runs only once both are in place.
ScratchAppDir::ScratchAppDir()
    : m_config("XDG_CONFIG_HOME", m_root.path().string())
{
    ensure_app_dirs();
}

} // namespace vormelle::testing
