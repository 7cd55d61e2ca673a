/*
 * Checks the recent-projects list. recent_projects reads the stored list into paths, each marked
 * with whether its file exists. with_recent_project returns a new list with the path placed first.
 * with_recent_project does not change settings; the caller stores the returned array under
 * recent_projects.
 */
#include "core/app/recent_projects.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle {
namespace {
    using testing::ScratchDir;

    std::vector<std::string> paths_of(const std::vector<RecentProject>& recent)
    {
        std::vector<std::string> paths;
        for (const auto& entry : recent)
            paths.push_back(entry.path);
        return paths;
    }

    TEST(RecentProjects, NewestFirstWithoutRepeatsUpToTheLimit)
    {
        nlohmann::ordered_json settings = nlohmann::ordered_json::object();
        for (int i = 1; i <= 10; ++i)
            settings["recent_projects"] = with_recent_project(settings, "/shows/" + std::to_string(i) + ".sproj");
        // Adding 1 to 10 keeps the newest eight, 10 down to 3. Adding 7 again moves it to the
        // front instead of repeating it, so the list holds 7, then 10, 9, 8, 6, 5, 4 and 3.
        settings["recent_projects"] = with_recent_project(settings, "/shows/7.sproj");
        EXPECT_EQ(paths_of(recent_projects(settings)),
            (std::vector<std::string> { "/shows/7.sproj", "/shows/10.sproj", "/shows/9.sproj", "/shows/8.sproj",
                "/shows/6.sproj", "/shows/5.sproj", "/shows/4.sproj", "/shows/3.sproj" }));
    }

    TEST(RecentProjects, MarksMissingFilesAndSkipsWhatIsNotAPath)
    {
        ScratchDir scratch;
        const std::string present = scratch.write("here.sproj", "{}").string();
        const std::string missing = (scratch / "gone.sproj").string();
        const auto settings = nlohmann::ordered_json::parse(
            R"({"recent_projects": [")" + present + R"(", 3, null, "", ")" + missing + R"(", ")" + present + R"("]})");
        const auto recent = recent_projects(settings);
        ASSERT_EQ(recent.size(), 2U);
        EXPECT_EQ(recent[0].path, present);
        EXPECT_TRUE(recent[0].exists);
        EXPECT_EQ(recent[1].path, missing);
        EXPECT_FALSE(recent[1].exists);
    }

    TEST(RecentProjects, AWrongKindOfValueIsAnEmptyList)
    {
        // A missing key, a text value, an object, and an array as the root all read as no recent
        // projects. Adding to any of them starts a one-item list.
        for (const char* text : { R"({})", R"({"recent_projects": "x.sproj"})", R"({"recent_projects": {}})", "[]" }) {
            SCOPED_TRACE(text);
            const auto settings = nlohmann::ordered_json::parse(text);
            EXPECT_TRUE(recent_projects(settings).empty());
            EXPECT_EQ(with_recent_project(settings, "/a.sproj"), nlohmann::ordered_json::array({ "/a.sproj" }));
        }
    }

} // namespace
} // namespace vormelle
