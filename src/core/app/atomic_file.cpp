#include "core/app/atomic_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vormelle {
namespace fs = std::filesystem;

namespace {

    [[noreturn]] void fail(const std::string& what, const fs::path& path)
    {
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

    // The file a chain of symbolic links ends at (the path itself when it is no link). A dangling link gives the
    // path it points to, so the first save creates the file there.
    fs::path resolve_links(const fs::path& path)
    {
        // The system's own limit on a chain of links; a longer one (or a loop) is an error, as opening it would be.
        constexpr int kMaximumLinks = 40;
        fs::path current = path;
        for (int hops = 0; hops < kMaximumLinks; ++hops) {
            std::error_code error;
            if (!fs::is_symlink(fs::symlink_status(current, error)))
                return current;
            const fs::path link = fs::read_symlink(current, error);
            if (error)
                throw std::system_error(error, "cannot read the link " + current.string());
            current = link.is_absolute() ? link : current.parent_path() / link;
        }
        errno = ELOOP;
        fail("cannot resolve", path);
    }

    // Gives the new file the owner (where the system permits it) and the permissions of the file it replaces.
    void take_over_ownership_and_mode(int descriptor, const struct stat& old_file, const fs::path& path)
    {
        // Only root may give a file away; a plain user's save keeps its own ownership, as any editor's does.
        if (::fchown(descriptor, old_file.st_uid, old_file.st_gid) != 0 && errno != EPERM)
            fail("cannot set the owner of", path);
        if (::fchmod(descriptor, old_file.st_mode & 07777) != 0)
            fail("cannot set the permissions of", path);
    }

    // Each write has a temporary file of its own, so two writers never share one; they still take turns per target
    // (a background autosave and the one at close), so the last write begun is the last to land. A lock per hash
    // bucket keeps that cheap without a table of every file ever written.
    std::mutex& lock_for(const fs::path& target)
    {
        static std::array<std::mutex, 16> locks;
        return locks[std::hash<std::string> {}(target.string()) % locks.size()];
    }

    // Creates a temporary file of its own beside `target`: a hidden name with a random part, made only when no
    // file has it, so whatever the user keeps in that folder (a "Play.sproj.tmp" of their own included) is never
    // opened, truncated or removed.
    int create_unique_temporary(const fs::path& target, mode_t mode, fs::path& created)
    {
        static std::mutex random_lock;
        static std::mt19937_64 random(std::random_device {}());
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            std::uint64_t value = 0;
            {
                const std::lock_guard guard(random_lock);
                value = random();
            }
            char suffix[17];
            std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(value));
            // Cut so a long file name still leaves room for the suffix within the system's 255 bytes.
            const std::string name = target.filename().string().substr(0, 200);
            fs::path candidate = target.parent_path() / ("." + name + "." + suffix + ".tmp");
            const int descriptor
                = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (descriptor >= 0) {
                created = std::move(candidate);
                return descriptor;
            }
            if (errno != EEXIST)
                fail("cannot create", candidate);
        }
        errno = EEXIST;
        fail("cannot find a free temporary name beside", target);
    }

} // namespace

fs::path unique_temporary_path(const fs::path& target)
{
    fs::path created;
    const int descriptor = create_unique_temporary(target, 0600, created);
    ::close(descriptor);
    return created;
}

void write_file_atomically(
    const fs::path& requested_target, std::string_view content, const fs::path& temporary, FileAccess access)
{
    // Through a link the save goes to the real file, and the link stays a link.
    const fs::path target = resolve_links(requested_target);

    const std::lock_guard turn(lock_for(target));
    struct stat old_file { };
    const bool replacing = ::stat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
    // Private until it has the old file's permissions, so no one reads the new text through looser ones meanwhile;
    // a new file gets the usual permissions less the user's umask.
    const bool owner_only = access == FileAccess::owner_only;
    const mode_t creation_mode = replacing || owner_only ? 0600 : 0666;
    fs::path temp;
    int descriptor = -1;
    if (temporary.empty()) {
        descriptor = create_unique_temporary(target, creation_mode, temp);
    } else {
        // A name the caller owns; beside the real file, as a rename cannot cross file systems.
        temp = target == requested_target ? temporary : target.parent_path() / temporary.filename();
        descriptor = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, creation_mode);
        if (descriptor < 0)
            fail("cannot create", temp);
    }
    PendingFile file(descriptor, temp);
    if (replacing)
        take_over_ownership_and_mode(file.descriptor(), old_file, temp);
    // A secret never lands in a file others can read, even when the file it replaces was readable by them.
    if (owner_only && ::fchmod(file.descriptor(), 0600) != 0)
        fail("cannot set the permissions of", temp);
    const char* data = content.data();
    std::size_t remaining = content.size();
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
    if (::fsync(file.descriptor()) != 0)
        fail("cannot flush", temp);
    file.close_descriptor();
    if (::rename(temp.c_str(), target.c_str()) != 0)
        fail("cannot replace", target);
    file.commit();
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (const int directory = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace vormelle
