// The controller the console runs a show with, made the way run_ui makes it, cuts the rest of a slide split at the
// cursor with the split engine.
#include "console_fixture.h"
#include "core/text/text.h"
#include "ui/run_ui.h"

#include <QObject>

namespace vormelle::testing {
namespace {

    class ConsoleSplitWiring : public ConsoleFixture { };

    const std::string kOpening = "Bonjour.";
    const std::string kLongRest
        = "Alice: Nous partirons demain matin avant le lever du soleil, quand la ville dort encore. Bob: Alors il "
          "faudra tout préparer ce soir, les valises, les billets et les lettres pour ta mère. Alice: Je le sais "
          "bien, et je ne dormirai pas de la nuit.";

    TEST_F(ConsoleSplitWiring, SplitAtTheCursorCutsTheRestWithTheSplitEngine)
    {
        // Context object handed to make_console_controller; it is a local, so it lives only until
        // the test body ends.
        QObject task_context;
        controller = make_console_controller(&task_context);
        open_console();
        // Two slides: the opening and the long dialogue in one, then a closing slide that must
        // come through untouched.
        load({ kOpening + " " + kLongRest, "Fin." });

        // The cursor sits just past kOpening, so slide 0 keeps "Bonjour." and everything after it
        // is cut.
        controller->split_current_slide(static_cast<long long>(text::length(kOpening)));

        // At least four slides: the opening, two or more pieces of the rest, and "Fin.".
        ASSERT_GE(controller->slide_count(), 4u) << "the long rest is cut into several slides, not kept whole";
        EXPECT_EQ(controller->subtitle(0), kOpening);
        std::vector<std::string> rest;
        // Only the middle slides are checked, from index 1 up to but not including the last one,
        // "Fin.".
        for (std::size_t index = 1; index + 1 < controller->slide_count(); ++index) {
            EXPECT_LE(text::length(controller->subtitle(static_cast<long long>(index))), text::length(kLongRest));
            rest.push_back(controller->subtitle(static_cast<long long>(index)));
        }
        // Comparing word lists ignores the whitespace at the cuts but catches any word dropped,
        // duplicated or reordered.
        EXPECT_EQ(text::split_whitespace(text::join(rest, " ")), text::split_whitespace(kLongRest))
            << "no word is lost or moved";
        EXPECT_EQ(controller->subtitle(static_cast<long long>(controller->slide_count()) - 1), "Fin.");
    }

} // namespace
} // namespace vormelle::testing
