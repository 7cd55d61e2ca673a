// A new show replaces a held output: after a pause, blackout or panic black, importing a script, starting a new
// project or opening one sets the output back to normal and projects the new show's first slide.
#include "core/project/project_io.h"
#include "live_show_fixture.h"

#include <functional>

namespace vormelle::testing {
namespace {

    // One way to put the output on hold. Its name becomes part of the generated test name.
    struct HeldCase {
        const char* name;
        std::function<void(ShowController&)> hold;
    };

    struct NewShowCase {
        const char* name;
        // Replaces the show; returns the text the first slide projects.
        std::function<std::string(ShowController&, const ScratchDir&)> replace;
    };

    // Indexed by the first element of the test parameter. The Range bounds in the instantiation
    // must match the size of this list and of kNewShows.
    const std::vector<HeldCase> kHolds {
        { "paused", [](ShowController& show) { show.pause_output(); } },
        { "blackout", [](ShowController& show) { show.blackout_output(); } },
        { "panic_black", [](ShowController& show) { show.panic_black(); } },
    };

    const std::vector<NewShowCase> kNewShows {
        { "import",
            [](ShowController& show, const ScratchDir& dir) {
                // Two paragraphs separated by a blank line. The first is expected as the text of
                // the first slide.
                show.import_and_extract(dir.write("play.txt", "Nouvelle scène.\n\nDeuxième réplique.\n"));
                return std::string("Nouvelle scène.");
            } },
        { "new_project",
            [](ShowController& show, const ScratchDir&) {
                // A new project has no slides, so the expected projected text is the empty string.
                show.new_project();
                return std::string();
            } },
        { "open_project",
            [](ShowController& show, const ScratchDir& dir) {
                const auto path = dir / "other.sproj";
                save_project(path, { "Projet ouvert.", "Suite." }, std::vector<std::string> { "", "" },
                    nlohmann::ordered_json::object(), ProjectSaveOptions { true, false, false });
                // Opens the two-slide project that was just saved into the scratch directory.
                show.load_project(path);
                return std::string("Projet ouvert.");
            } },
    };

    class HeldOutputThenNewShow : public LiveShowFixture,
                                  public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> { };

    TEST_P(HeldOutputThenNewShow, GoesBackOnAirWithTheFirstSlide)
    {
        const HeldCase& hold = kHolds[std::get<0>(GetParam())];
        const NewShowCase& replacement = kNewShows[std::get<1>(GetParam())];
        // Starts at index 1, so the expected return to index 0 is a real move.
        start({ "Ancienne réplique.", "Ancienne suite." }, 1);
        hold.hold(show);
        sent();

        ScratchDir dir;
        const std::string first_text = replacement.replace(show, dir);

        // Whatever the hold, the replacement must leave the output normal with the first slide
        // current.
        EXPECT_EQ(show.get_output_state(), "normal");
        EXPECT_EQ(show.current_index(), 0u);
        const auto messages = sent();
        bool told_normal = false;
        bool packet_normal = false;
        // told_normal needs any output_state message that says normal. packet_normal is
        // overwritten at each projection_state message, so only the last packet decides it, and it
        // must carry both the normal state and the first slide's text.
        for (const auto& message : messages) {
            told_normal = told_normal
                || message == nlohmann::ordered_json { { "type", "output_state" }, { "state", "normal" } };
            if (message.is_object() && message.value("type", "") == "projection_state")
                packet_normal = message.at("packet").at("output_state") == "normal"
                    && message.at("packet").at("composed_text") == first_text;
        }
        EXPECT_TRUE(told_normal) << "the projection window and backends leave the held state";
        EXPECT_TRUE(packet_normal) << "the new show's first slide is sent as a normal packet";
        const auto text = projected_text_in(messages);
        ASSERT_TRUE(text.has_value()) << "the first slide's text is sent";
        EXPECT_EQ(*text, first_text);
        EXPECT_EQ(show.projected_text(), first_text);
    }

    // Combine crosses the two ranges into nine cases, with names such as paused_then_import.
    INSTANTIATE_TEST_SUITE_P(Cases, HeldOutputThenNewShow,
        ::testing::Combine(::testing::Range<std::size_t>(0, 3), ::testing::Range<std::size_t>(0, 3)),
        [](const auto& info) {
            return std::string(kHolds[std::get<0>(info.param)].name) + "_then_"
                + kNewShows[std::get<1>(info.param)].name;
        });

} // namespace
} // namespace vormelle::testing
