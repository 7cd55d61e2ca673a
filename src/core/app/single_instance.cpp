/*
 * Makes sure only one control program runs at a time by holding a system-wide lock for the guard's
 * lifetime: a named mutex on Windows, an exclusive flock on a lock file elsewhere. acquire returns
 * null only when another process already holds the lock. When the lock cannot be set up at all it
 * returns a guard that holds nothing, so start-up goes on.
 */
#include "core/app/single_instance.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vormelle {

SingleInstanceGuard::SingleInstanceGuard(long handle)
    : m_handle(handle)
{
}

#if defined(_WIN32)

std::unique_ptr<SingleInstanceGuard> SingleInstanceGuard::acquire(const std::filesystem::path&)
{
    // If creation fails, the guard keeps a zero handle and its destructor closes nothing.
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, kSingleInstanceMutexName);
    if (mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(reinterpret_cast<long>(mutex)));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_handle != 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

#else

std::unique_ptr<SingleInstanceGuard> SingleInstanceGuard::acquire(const std::filesystem::path& lock_file)
{
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started through exec.
    const int descriptor = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(-1));
    int result;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close(), which may change it.
        const bool held_elsewhere = errno == EWOULDBLOCK;
        ::close(descriptor);
        if (held_elsewhere)
            return nullptr;
        return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(-1));
    }
    return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(descriptor));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // Closing the descriptor releases the flock for the next instance.
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

#endif

} // namespace vormelle
