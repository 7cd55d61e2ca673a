/*
 * Checks where the program keeps its settings, autosaves and logs. base_dir_for picks the base
 * folder from the operating system, an environment lookup and a home folder, and is tested as a
 * pure function over a table of cases. resolve_app_paths uses the real environment and creates the
 * folders. When a folder cannot be made, it falls back first to a .surtitles folder in HOME and
 * then to one in the working directory. project_backup_dir places backups beside a project.
 */
#include "core/app/app_paths.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using testing::ScopedEnvironment;
    using testing::ScratchDir;

    struct BaseDirCase {
        const char* name;
        OperatingSystem system;
        std::map<std::string, std::string> environment;
        const char* expected;
    };

    class BaseDirRule : public ::testing::TestWithParam<BaseDirCase> { };

    TEST_P(BaseDirRule, FollowsTheSystemConvention)
    {
        const auto& example = GetParam();
        // Stands in for the environment: a name absent from the case's map reads as unset.
        auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            auto found = example.environment.find(name);
            if (found == example.environment.end())
                return std::nullopt;
            return found->second;
        };
        // Every case uses /home/op as the home folder.
        EXPECT_EQ(base_dir_for(example.system, lookup, "/home/op"), fs::path(example.expected));
    }

    // An empty variable counts as unset, and macOS ignores XDG_CONFIG_HOME. Windows without
    // APPDATA and unknown systems use home/.surtitles rather than home/.config; each case's name
    // becomes its test's name.
    INSTANTIATE_TEST_SUITE_P(Systems, BaseDirRule,
        ::testing::Values(BaseDirCase { "windows_appdata", OperatingSystem::windows, { { "APPDATA", "/appdata" } },
                              "/appdata/vormelle" },
            BaseDirCase { "windows_no_appdata", OperatingSystem::windows, {}, "/home/op/.surtitles" },
            BaseDirCase {
                "windows_empty_appdata", OperatingSystem::windows, { { "APPDATA", "" } }, "/home/op/.surtitles" },
            BaseDirCase { "linux_xdg", OperatingSystem::linux, { { "XDG_CONFIG_HOME", "/cfg" } }, "/cfg/vormelle" },
            BaseDirCase {
                "linux_empty_xdg", OperatingSystem::linux, { { "XDG_CONFIG_HOME", "" } }, "/home/op/.config/vormelle" },
            BaseDirCase { "linux_no_xdg", OperatingSystem::linux, {}, "/home/op/.config/vormelle" },
            BaseDirCase { "macos", OperatingSystem::macos, { { "XDG_CONFIG_HOME", "/cfg" } },
                "/home/op/Library/Application Support/vormelle" },
            BaseDirCase { "other", OperatingSystem::other, {}, "/home/op/.surtitles" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(ResolveAppPaths, CreatesTheThreeFoldersInThePlatformDirectory)
    {
        ScratchDir root;
        ScopedEnvironment config("XDG_CONFIG_HOME", root.path().string());
        // Resolving also makes the autosave and logs folders, which the next checks look for on
        // disk.
        const AppPaths paths = resolve_app_paths();
        EXPECT_EQ(paths.base_dir, root / "vormelle");
        EXPECT_EQ(paths.settings_path, root / "vormelle" / "settings.json");
        EXPECT_TRUE(fs::is_directory(paths.autosave_dir));
        EXPECT_TRUE(fs::is_directory(paths.logs_dir));
        // autosave_path and log_path take no arguments and, under the same environment, resolve to
        // fixed names inside those folders.
        EXPECT_EQ(autosave_path(), root / "vormelle" / "autosave" / "current_autosave.sproj");
        EXPECT_EQ(log_path(), root / "vormelle" / "logs" / "vormelle.log");
    }

    TEST(ResolveAppPaths, FallsBackToTheHomeFolderWhenThePlatformDirectoryCannotBeMade)
    {
        ScratchDir root;
        // A regular file where a folder should be: creating below it fails even for root.
        const fs::path blocker = root.write("not-a-folder", "x");
        // XDG_CONFIG_HOME names a regular file, so the vormelle folder cannot be made under it.
        ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
        ScopedEnvironment home("HOME", (root / "home").string());
        // HOME is a fresh folder, so the fallback lands in home/.surtitles.
        EXPECT_EQ(resolve_app_paths().base_dir, root / "home" / ".surtitles");
    }

    TEST(ResolveAppPaths, FallsBackToTheWorkingDirectoryLast)
    {
        ScratchDir root;
        const fs::path blocker = root.write("not-a-folder", "x");
        ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
        // HOME names the same file, so the home fallback fails as well.
        ScopedEnvironment home("HOME", blocker.string());
        const fs::path previous = fs::current_path();
        // Switches to the scratch folder so the last fallback lands there, and switches back
        // before the checks so later tests run from the usual folder.
        fs::current_path(root.path());
        const AppPaths paths = resolve_app_paths();
        fs::current_path(previous);
        EXPECT_EQ(paths.base_dir, root / ".surtitles");
    }

    TEST(ProjectBackupDir, IsBesideTheProject)
    {
        // The backups folder sits next to the project file, in the project's own folder.
        EXPECT_EQ(project_backup_dir("/data/Shows/Play.sproj"), fs::path("/data/Shows/backups"));
    }

} // namespace
} // namespace vormelle
