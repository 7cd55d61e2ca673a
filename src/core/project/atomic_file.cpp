/*
 * Replaces a file by writing the new content to a temporary file, forcing it to disk, renaming it
 * over the target and then syncing the containing folder. PendingFile owns the temporary file's
 * descriptor and path during the write, so any throw before the rename closes the descriptor and
 * deletes the partial file.
 */
#include "core/project/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vormelle {
namespace fs = std::filesystem;

namespace {

    [[noreturn]] void fail(const std::string& what, const fs::path& path)
    {
        // Reads errno, so it must be called right after the failing system call, before anything
        // else can change it.
        throw std::system_error(errno, std::generic_category(), what + " " + path.string());
    }

    // Closes the descriptor and drops the temporary file unless the write went through.
    class PendingFile {
    public:
        PendingFile(int descriptor, fs::path path)
            : m_descriptor(descriptor)
            , m_path(std::move(path))
        {
        }
        PendingFile(const PendingFile&) = delete;
        PendingFile& operator=(const PendingFile&) = delete;
        ~PendingFile()
        {
            if (m_descriptor >= 0)
                ::close(m_descriptor);
            if (!m_committed) {
                std::error_code ignored;
                fs::remove(m_path, ignored);
            }
        }
        int descriptor() const { return m_descriptor; }
        void close_descriptor()
        {
            // The descriptor is marked closed before close runs, so the destructor never closes it
            // a second time, even when this close fails.
            const int descriptor = std::exchange(m_descriptor, -1);
            if (::close(descriptor) != 0)
                fail("cannot close", m_path);
        }
        void commit() { m_committed = true; }

    private:
        int m_descriptor;
        fs::path m_path;
        bool m_committed = false;
    };

} // namespace

void write_file_atomically(const fs::path& target, std::string_view content, const fs::path& temporary)
{
    const fs::path temp = temporary.empty() ? fs::path(target.string() + ".tmp") : temporary;
    // O_TRUNC discards a temporary file left by an earlier failed write; the 0644 mode is further
    // reduced by the umask.
    const int descriptor = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        fail("cannot create", temp);
    PendingFile file(descriptor, temp);
    const char* data = content.data();
    std::size_t remaining = content.size();
    // write may store fewer bytes than asked; the loop advances past what was written, and a call
    // interrupted by a signal is retried.
    while (remaining > 0) {
        const ssize_t written = ::write(file.descriptor(), data, remaining);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", temp);
        }
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
    // The data must be on disk before the rename, or a crash could leave the target naming an
    // empty or partial file.
    if (::fsync(file.descriptor()) != 0)
        fail("cannot flush", temp);
    file.close_descriptor();
    if (::rename(temp.c_str(), target.c_str()) != 0)
        fail("cannot replace", target);
    // Marked only after the rename, so the destructor never removes the temporary path once its
    // file has become the target.
    file.commit();
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (const int directory = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace vormelle
