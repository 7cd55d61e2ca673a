#pragma once

#include <filesystem>
#include <memory>

namespace vormelle {

inline constexpr const char* kSingleInstanceMutexName = "Global\\VormelleSingletonMutex";
inline constexpr const char* kSingleInstanceLockFileName = "vormelle.lock";
// In the program's language, as every other text it prints.
inline constexpr const char* kAlreadyRunningMessage = "Vormelle is already running.";

// Held for the life of the process by the first running copy. On Windows it is the machine-wide named mutex; on
// other systems an exclusive lock on a file in the application directory, because two copies would write the
// same autosave and settings files and lose each other's work. The operating system releases it at exit.
class SingleInstanceGuard {
public:
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
    ~SingleInstanceGuard();

    // Null when another copy holds the guard. When the lock file cannot even be opened the start is allowed (a
    // missing guard never blocks the show) and the returned guard holds nothing.
    static std::unique_ptr<SingleInstanceGuard> acquire(const std::filesystem::path& lock_file);

private:
    explicit SingleInstanceGuard(long handle);
    long m_handle;
};

} // namespace vormelle
