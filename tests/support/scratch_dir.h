#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vormelle::testing {

// A fresh directory under the system's temporary folder, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

std::string read_file(const std::filesystem::path& path);

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// Points the application directory at a scratch folder: XDG_CONFIG_HOME for this process.
class ScratchAppDir {
public:
    ScratchAppDir();
    const ScratchDir& root() const { return m_root; }
    std::filesystem::path base_dir() const { return m_root / "vormelle"; }

private:
    ScratchDir m_root;
    ScopedEnvironment m_config;
};

} // namespace vormelle::testing
