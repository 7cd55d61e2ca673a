// A translation job writing from its worker while the console thread edits, navigates and builds packets: nothing
// torn, no translation of an old text on an edited slide. Run under ThreadSanitizer in the core build.
#include "show_fixture.h"

#include "support/fake_translation_server.h"

namespace vormelle::testing {
namespace {

    TEST(ShowTranslationConcurrency, ConsoleWorkDuringAJobSeesWholeSlidesAndEditedSlidesGetNothing)
    {
        FakeTranslationServer server;
        auto dispatcher = std::make_shared<ManualDispatcher>();
        ShowController show(dispatcher);
        show.translation_jobs().set_client_factory([&server](const std::string& source, const std::string& target) {
            TranslationServiceConfig config;
            config.base_url = server.url();
            config.api_key = "k";
            return make_translation_client(config, source, target);
        });
        std::vector<std::string> texts;
        for (int slide = 0; slide < 40; ++slide)
            texts.push_back("Réplique " + std::to_string(slide));
        show.restore_state(snapshot_of_texts(texts, 0));
        show.set_projection_mode("original_translation");

        show.start_translation_job(TranslationJobKind::missing_primary);
        std::size_t edits = 0;
        while (show.translation_jobs().active()) {
            // The operator's thread: packets of every slide, navigation, and edits of slides ahead of the job.
            for (long long index = 0; index < 40; index += 7) {
                const ProjectionPacket packet = show.projection_packet(index);
                ASSERT_GE(packet.lines.size(), 2U);
                const std::string& original = packet.lines[0].text;
                const std::string& translated = packet.lines[1].text;
                // A translation is always the translation of the very text the packet carries.
                if (!translated.empty() && translated != "(erreur)") {
                    EXPECT_EQ(translated, "[fr] " + original);
                }
            }
            show.next_subtitle();
            if (edits < 5) {
                const long long target = 35 + static_cast<long long>(edits);
                if (show.get_translation(target).empty()) {
                    show.set_slide_text(target, "Réplique changée " + std::to_string(target));
                    ++edits;
                }
            }
            dispatcher->drain();
        }
        show.translation_jobs().wait();
        dispatcher->drain();
        EXPECT_EQ(edits, 5U);
        for (long long index = 0; index < 40; ++index) {
            const std::string text = show.subtitle(index);
            const std::string translation = show.get_translation(index);
            // An edit before the job reached the slide is translated as edited; one while its request was in
            // flight leaves it empty. The text it had before the edit never lands on it.
            if (text.starts_with("Réplique changée")) {
                EXPECT_TRUE(translation.empty() || translation == "[fr] " + text) << index << ": " << translation;
            } else {
                EXPECT_EQ(translation, "[fr] " + text) << index;
            }
        }
        EXPECT_GT(show.settings().translation_chars_sent_monthly, 0);
    }

} // namespace
} // namespace vormelle::testing
