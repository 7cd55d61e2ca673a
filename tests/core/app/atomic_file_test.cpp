// Saving through a symbolic link writes the real file and keeps the link; a replaced file keeps its permissions.
#include "core/app/atomic_file.h"

#include "core/project/project_io.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using testing::read_file;
    using testing::ScratchDir;

    // Returns the permission bits, set-id and sticky bits included (07777); a failed stat is
    // reported as a test failure and gives a zero mode.
    mode_t mode_of(const fs::path& path)
    {
        struct stat status { };
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }

    // Lists the .tmp files directly in the folder, not in subfolders; the tests use it to show
    // that a write left none of its own behind.
    std::set<std::string> temporary_files_in(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tmp")
                names.insert(entry.path().filename().string());
        return names;
    }

    // One shape of symbolic link for the parameterised test; name becomes the test's name.
    struct LinkCase {
        const char* name;
        // Makes the link at `link` to the real file `real` (which may not exist yet).
        void (*make)(const fs::path& link, const fs::path& real);
        // False makes the link dangling, so the save must create the real file.
        bool real_exists;
    };

    class SaveThroughLink : public ::testing::TestWithParam<LinkCase> { };

    TEST_P(SaveThroughLink, WritesTheRealFileAndKeepsTheLink)
    {
        ScratchDir dir;
        const fs::path real = dir / "real" / "Play.sproj";
        // The link sits in shows/ and the real file in real/, so a temporary file left in either
        // folder would be seen.
        const fs::path link = dir / "shows" / "Play.sproj";
        fs::create_directories(real.parent_path());
        fs::create_directories(link.parent_path());
        if (GetParam().real_exists)
            dir.write("real/Play.sproj", "old show");
        GetParam().make(link, real);

        // The save is given only the link's path.
        write_file_atomically(link, "new show");

        // symlink_status looks at the link itself, not at what it points to.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link is still a link";
        EXPECT_EQ(read_file(real), "new show") << "the real file receives the save";
        EXPECT_EQ(read_file(link), "new show");
        EXPECT_TRUE(temporary_files_in(dir / "shows").empty());
        EXPECT_TRUE(temporary_files_in(dir / "real").empty());
    }

    // Absolute, relative, a chain of two links and a dangling link; the relative target
    // ../real/Play.sproj is read from the link's folder, shows/.
    INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLink,
        ::testing::Values(
            LinkCase {
                "absolute", [](const fs::path& link, const fs::path& real) { fs::create_symlink(real, link); }, true },
            LinkCase { "relative",
                [](const fs::path& link, const fs::path&) { fs::create_symlink("../real/Play.sproj", link); }, true },
            LinkCase { "chain_of_two",
                [](const fs::path& link, const fs::path& real) {
                    // The first link, middle.sproj, points at the real file, and the named link
                    // points at it by a relative name.
                    fs::create_symlink(real, link.parent_path() / "middle.sproj");
                    fs::create_symlink("middle.sproj", link);
                },
                true },
            LinkCase { "dangling", [](const fs::path& link, const fs::path& real) { fs::create_symlink(real, link); },
                false }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(AtomicFile, AGivenTemporaryNameIsUsedBesideTheRealFile)
    {
        ScratchDir dir;
        const fs::path real = dir.write("real/settings.json", "{}");
        fs::create_directories(dir / "config");
        fs::create_symlink(real, dir / "config" / "settings.json");
        // The third argument names the temporary file; afterwards the real file has the new text,
        // the link is intact, and no settings.tmp is left in real/.
        write_file_atomically(dir / "config" / "settings.json", "{\"a\": 1}", dir / "config" / "settings.tmp");
        EXPECT_EQ(read_file(real), "{\"a\": 1}");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "config" / "settings.json")));
        EXPECT_FALSE(fs::exists(dir / "real" / "settings.tmp"));
    }

    // The user's own files beside the target, whatever their names, are never opened, truncated or removed: not
    // by a write that succeeds, nor by one that fails.
    TEST(AtomicFile, FilesOfTheUserBesideTheTargetAreLeftAlone)
    {
        ScratchDir dir;
        // One file named after the target plus .tmp and one hidden variant, the kind of names a
        // writer might pick for its own temporary file.
        const fs::path mine = dir.write("Play.sproj.tmp", "my notes");
        const fs::path hidden = dir.write(".Play.sproj.tmp", "hidden notes");
        write_file_atomically(dir / "Play.sproj", "the show");
        EXPECT_EQ(read_file(dir / "Play.sproj"), "the show");
        EXPECT_EQ(read_file(mine), "my notes");
        EXPECT_EQ(read_file(hidden), "hidden notes");

        // A non-empty folder under the target's name: the rename fails and the write's own file goes.
        fs::create_directories(dir / "Blocked.sproj" / "inside");
        const fs::path blocked_mine = dir.write("Blocked.sproj.tmp", "more notes");
        // The failure surfaces as std::system_error.
        EXPECT_THROW(write_file_atomically(dir / "Blocked.sproj", "text"), std::system_error);
        EXPECT_EQ(read_file(blocked_mine), "more notes");
        // The only .tmp files left are the user's three, so the failed write removed its own.
        EXPECT_EQ(temporary_files_in(dir.path()),
            (std::set<std::string> { "Play.sproj.tmp", ".Play.sproj.tmp", "Blocked.sproj.tmp" }));
    }

    TEST(AtomicFile, ALongFileNameStillSaves)
    {
        ScratchDir dir;
        // 240 letters plus ".sproj" make a 246-character name, close to the 255-byte limit many
        // file systems set for a name, so a temporary name much longer than the target's would not
        // fit.
        const std::string name = std::string(240, 'n') + ".sproj";
        write_file_atomically(dir / name, "long");
        EXPECT_EQ(read_file(dir / name), "long");
        EXPECT_TRUE(temporary_files_in(dir.path()).empty());
    }

    TEST(AtomicFile, EachTemporaryFileIsNewAndPrivate)
    {
        ScratchDir dir;
        // unique_temporary_path creates the file, so calling it twice for one target must give two
        // different names.
        const fs::path first = unique_temporary_path(dir / "backup.sproj");
        const fs::path second = unique_temporary_path(dir / "backup.sproj");
        EXPECT_NE(first, second);
        EXPECT_EQ(first.parent_path(), dir.path());
        // Owner read and write only, and empty.
        EXPECT_EQ(mode_of(first), 0600u);
        EXPECT_EQ(fs::file_size(first), 0u);
    }

    TEST(AtomicFile, AReplacedFileKeepsItsPermissions)
    {
        ScratchDir dir;
        // Read-only 0444 is among the modes, and each mode must come back unchanged after the
        // save.
        for (const mode_t mode : { mode_t { 0600 }, mode_t { 0640 }, mode_t { 0444 }, mode_t { 0664 } }) {
            const fs::path file = dir.write("private.sproj", "old");
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            write_file_atomically(file, "new");
            EXPECT_EQ(read_file(file), "new");
            EXPECT_EQ(mode_of(file), mode) << std::oct << mode;
            // Removed so the next round creates the file afresh before setting its mode.
            fs::remove(file);
        }
    }

    TEST(AtomicFile, APrivateProjectStaysPrivateThroughASaveWithBackup)
    {
        ScratchDir dir;
        const fs::path project = dir / "real" / "Play.sproj";
        // The first save creates the real project with two slides and no translations.
        save_project(project, { "Un.", "Deux." }, std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });
        // Made private after the first save, so the second save must carry 0600 over.
        ASSERT_EQ(::chmod(project.c_str(), 0600), 0);
        fs::create_symlink(project, dir / "Play.sproj");

        // The second save goes through a link to the project, adds a third slide and differs from
        // the first only in the options' second flag.
        save_project(dir / "Play.sproj", { "Un.", "Deux.", "Trois." }, std::vector<std::string> { "", "", "" },
            nlohmann::ordered_json::object(), ProjectSaveOptions { true, true, false });

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "Play.sproj")));
        EXPECT_EQ(mode_of(project), 0600u);
        EXPECT_NE(read_file(project).find("Trois."), std::string::npos);
        // Loading through the link sees the three slides.
        EXPECT_EQ(load_project(dir / "Play.sproj").originals.size(), 3u);
    }

    // An autosave from the background and one at close, or two programs, may write one file at once: neither may
    // fail, and the file is always one of the writes whole.
    TEST(AtomicFile, WritersOfOneFileAtOnceNeverFailNorMix)
    {
        ScratchDir dir;
        const fs::path target = dir / "current_autosave.sproj";
        // 4 threads times 40 writes make 160 overlapping writes to one file.
        constexpr int writers = 4;
        constexpr int writes = 40;
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int writer = 0; writer < writers; ++writer)
            threads.emplace_back([&, writer] {
                // Each writer's content has its own letter and length: writer 0 writes 20000 'a's
                // and writer 3 writes 20003 'd's, so the final file shows which single write it
                // is.
                const std::string content(20000 + writer, static_cast<char>('a' + writer));
                for (int write = 0; write < writes; ++write) {
                    try {
                        write_file_atomically(target, content);
                    } catch (const std::exception&) {
                        // Any exception counts as a failure, checked only after all threads have
                        // joined.
                        ++failures;
                    }
                }
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(failures, 0);
        const std::string written = read_file(target);
        ASSERT_FALSE(written.empty());
        // Every byte being the same letter means no two writes were mixed.
        EXPECT_EQ(written, std::string(written.size(), written.front())) << "one write, whole";
        // The length must also match that letter: a file of 'c's must be 20002 bytes long.
        EXPECT_EQ(written.size(), 20000U + static_cast<std::size_t>(written.front() - 'a'));
        // No writer left its temporary file behind.
        EXPECT_TRUE(temporary_files_in(dir.path()).empty());
    }

    TEST(AtomicFile, ANewFileFollowsTheUmask)
    {
        ScratchDir dir;
        // Umask 027 clears group write and every bit for others, so a file asked for with 0666
        // comes out 0640; the previous umask is restored right after the write.
        const mode_t previous = ::umask(027);
        write_file_atomically(dir / "new.sproj", "text");
        ::umask(previous);
        EXPECT_EQ(mode_of(dir / "new.sproj"), 0640u);
    }

} // namespace
} // namespace vormelle
