// Machine translation jobs against a real HTTP translation service on the loopback: blocks and their fallback,
// protected names, the write rule, cancel, the counter and the log lines.
#include "show_fixture.h"

#include "support/fake_translation_server.h"
#include "support/fixtures.h"
#include "support/log_capture.h"

#include <condition_variable>

namespace vormelle::testing {
namespace {

    // Separator the block requests put between slides, joined with a space on each side as in "Un
    // ###__SPLIT__### Deux lignes"; responders look for it to tell a block request from a
    // single-slide one.
    constexpr std::string_view kMarker = "###__SPLIT__###";

    // Every job's client is built against this fixture's loopback server, so the tests see each
    // request the job sends and control each answer.
    class ShowTranslation : public ShowFixture {
    protected:
        ShowTranslation()
        {
            // The factory runs each time a job needs a client, and reads server.url() at that
            // moment; source and target arrive from the job, so one factory serves primary and
            // secondary jobs alike.
            show.translation_jobs().set_client_factory([this](const std::string& source, const std::string& target) {
                TranslationServiceConfig config;
                config.service = TranslationService::libretranslate;
                config.base_url = server.url();
                config.request_timeout = std::chrono::milliseconds(5000);
                return make_translation_client(config, source, target);
            });
        }

        // The "q" text of each request the server recorded, in the order it gives them; a request
        // without "q" yields an empty string rather than being skipped.
        std::vector<std::string> queries() const
        {
            std::vector<std::string> sent;
            for (const ReceivedRequest& request : server.requests())
                sent.push_back(request.json.value("q", std::string()));
            return sent;
        }

        // One entry per slide, zero-based, read from the show model for the given slot, so an
        // untranslated slide shows up as an empty string.
        std::vector<std::string> translations(TranslationSlot slot = TranslationSlot::primary) const
        {
            std::vector<std::string> texts;
            for (std::size_t index = 0; index < show.slide_count(); ++index)
                texts.push_back(show.show().translation(static_cast<long long>(index), slot));
            return texts;
        }

        // Writes text and status straight into the show model to give a slide its starting state
        // before a job runs; nothing here is sent to the server.
        void set_translation(long long index, std::string text, TranslationStatus status,
            TranslationSlot slot = TranslationSlot::primary)
        {
            show.show().set_translation(index, slot, std::move(text));
            show.show().set_status(index, slot, status);
        }

        FakeTranslationServer server;
    };

    // Slide 1's newline travels as a space, the "# SON:" line is never sent and keeps status
    // empty, and "Trois" goes in a second request after it.
    TEST_F(ShowTranslation, AutomaticJobSendsBlocksAndWritesEverySlideAsMachine)
    {
        load({ "Un", "Deux\nlignes", "# SON: orage", "Trois" });
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(queries(), (std::vector<std::string> { "Un ###__SPLIT__### Deux lignes", "Trois" }));
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "[fr] Deux lignes", "", "[fr] Trois" }));
        EXPECT_EQ(show.show().status(1), TranslationStatus::machine);
        EXPECT_EQ(show.show().status(2), TranslationStatus::empty);
        // The start line counts all four slides, including the one that is never sent.
        EXPECT_TRUE(logs.contains("INFO show_control: Auto-translation started: 4 slides, target=fr"));
        EXPECT_TRUE(logs.contains("INFO show_control: Auto-translation finished"));
        EXPECT_FALSE(show.translation_jobs().active());
        // Writing translations marks the show unsaved.
        EXPECT_TRUE(show.is_unsaved());
    }

    // The fake service echoes the placeholder text with a "[fr] " prefix; the job then puts each
    // placeholder back in the set's spelling, so "MARIE" returns as "Marie".
    TEST_F(ShowTranslation, ProtectedNamesTravelAsPlaceholdersAndComeBackInTheSetsSpelling)
    {
        load({ "MARIE regarde Marie.", "Jean-Pierre et Jean" });
        // "Jean" is a prefix of "Jean-Pierre"; the query shows the longer name taking one
        // placeholder whole instead of "Jean" plus "-Pierre".
        show.protected_terms() = { "Marie", "Jean", "Jean-Pierre" };
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        // Numbered longest first over the whole set: Jean-Pierre 0, Marie 1, Jean 2.
        EXPECT_EQ(
            queries(), (std::vector<std::string> { "STTERM001X regarde STTERM001X.", "STTERM000X et STTERM002X" }));
        EXPECT_EQ(
            translations(), (std::vector<std::string> { "[fr] Marie regarde Marie.", "[fr] Jean-Pierre et Jean" }));
    }

    // Three slides come back as only two pieces, so the whole block answer is dropped and each
    // slide is sent again alone: one block request plus three single ones.
    TEST_F(ShowTranslation, ABlockWhoseAnswerLostAMarkerIsTranslatedSlideBySlide)
    {
        load({ "Un", "Deux", "Trois" });
        // Only requests carrying the marker get the short answer; single-slide requests get the
        // normal service answer.
        server.set_responder([](const ReceivedRequest& request) {
            FakeReply answer = service_answer(request);
            const std::string q = request.json.value("q", std::string());
            if (q.find(kMarker) != std::string::npos)
                answer.body = R"({"translatedText": "un deux ###__SPLIT__### trois"})";
            return answer;
        });
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(queries(),
            (std::vector<std::string> { "Un ###__SPLIT__### Deux ###__SPLIT__### Trois", "Un", "Deux", "Trois" }));
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "[fr] Deux", "[fr] Trois" }));
    }

    // A 400 on the block sends each slide alone; "Un" succeeds, "Deux" fails again and receives
    // the "(erreur)" text.
    TEST_F(ShowTranslation, AFailedBlockFallsBackAndAFailedSlideGetsErreur)
    {
        load({ "Un", "Deux" });
        server.set_responder([](const ReceivedRequest& request) {
            const std::string q = request.json.value("q", std::string());
            if (q.find(kMarker) != std::string::npos || q == "Deux") {
                FakeReply failure;
                failure.status = 400;
                failure.body = R"({"error": "nope"})";
                return failure;
            }
            return service_answer(request);
        });
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "(erreur)" }));
        // The error text is written with status machine, so a later automatic job may overwrite
        // it.
        EXPECT_EQ(show.show().status(1), TranslationStatus::machine);
        // The block log lists zero-based indices, while the per-slide log numbers "Deux", index 1,
        // as slide 2.
        EXPECT_TRUE(logs.contains("Block translation failed for slides [0, 1]"));
        EXPECT_TRUE(logs.contains("Translation failed for slide 2"));
    }

    // One write-rule case: the status given to slide 1's text "Mine" before an automatic job, and
    // the text and status slide 1 must hold afterwards.
    struct WriteRuleCase {
        const char* name;
        TranslationStatus middle_status;
        const char* middle_after;
        TranslationStatus status_after;
    };

    // Edited text is overwritten and becomes machine; validated and locked keep "Mine" and their
    // status.
    const WriteRuleCase kWriteRuleCases[] = {
        { "EditedIsReplaced", TranslationStatus::edited, "[fr] Deux", TranslationStatus::machine },
        { "ValidatedStays", TranslationStatus::validated, "Mine", TranslationStatus::validated },
        { "LockedStays", TranslationStatus::locked, "Mine", TranslationStatus::locked },
    };

    class AutomaticWriteRule : public ShowTranslation, public ::testing::WithParamInterface<WriteRuleCase> { };

    // Slides 0 and 2 start empty and are filled whatever slide 1's status is.
    TEST_P(AutomaticWriteRule, ABlockIsTranslatedWholeAndOnlyProtectedStatusesKeepTheirText)
    {
        load({ "Un", "Deux", "Trois" });
        set_translation(1, "Mine", GetParam().middle_status);
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", GetParam().middle_after, "[fr] Trois" }));
        EXPECT_EQ(show.show().status(1), GetParam().status_after);
    }

    // Each instance is named after its case's name field.
    INSTANTIATE_TEST_SUITE_P(Statuses, AutomaticWriteRule, ::testing::ValuesIn(kWriteRuleCases),
        [](const ::testing::TestParamInfo<WriteRuleCase>& info) { return std::string(info.param.name); });

    // Both slides already hold text, one edited and one machine, so the automatic job makes no
    // request at all.
    TEST_F(ShowTranslation, AFullyTranslatedBlockIsNotSent)
    {
        load({ "Un", "Deux" });
        set_translation(0, "One", TranslationStatus::edited);
        set_translation(1, "Two", TranslationStatus::machine);
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(server.request_count(), 0U);
        EXPECT_EQ(translations(), (std::vector<std::string> { "One", "Two" }));
    }

    // "#BLACK" and "..." are never sent; a filled slide is skipped whatever its status, including
    // machine.
    TEST_F(ShowTranslation, MissingJobsNeverTouchATranslatedSlide)
    {
        load({ "Un", "Deux", "Trois", "#BLACK", "..." });
        set_translation(0, "One", TranslationStatus::machine);
        set_translation(2, "Drei", TranslationStatus::edited, TranslationSlot::secondary);
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        // Slide 2's secondary text has no effect on the primary job.
        EXPECT_EQ(translations(), (std::vector<std::string> { "One", "[fr] Deux", "[fr] Trois", "", "" }));
        show.start_translation_job(TranslationJobKind::missing_secondary);
        show.translation_jobs().wait();
        // The secondary job targets "en" and keeps "Drei" in slot secondary.
        EXPECT_EQ(translations(TranslationSlot::secondary),
            (std::vector<std::string> { "[en] Un", "[en] Deux", "Drei", "", "" }));
        // Four requests with no marker: missing jobs send slide by slide, two for the primary job
        // and then two for the secondary.
        EXPECT_EQ(queries(), (std::vector<std::string> { "Deux", "Trois", "Un", "Deux" }));
    }

    // The responder edits slide 1 on the server's thread before answering, so the answer describes
    // text the slide no longer has; it is dropped and the status stays empty.
    TEST_F(ShowTranslation, ASlideEditedWhileItsRequestIsInFlightGetsNothing)
    {
        load({ "Un", "Deux" });
        // The operator changes slide 2 while the service is answering for it.
        server.set_responder([this](const ReceivedRequest& request) {
            if (request.json.value("q", std::string()) == "Deux")
                show.show().set_text(1, "Deux, corrigé");
            return service_answer(request);
        });
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "" }));
        EXPECT_EQ(show.show().status(1), TranslationStatus::empty);
    }

    // The first job is held on the server until go is set, so it is still active while the other
    // two kinds are started.
    TEST_F(ShowTranslation, ASecondJobWhileOneRunsOnlyLogsSkipped)
    {
        load({ "Un", "Deux" });
        std::mutex mutex;
        std::condition_variable released;
        bool go = false;
        // Every request waits here on the server's thread until the test releases it.
        server.set_responder([&](const ReceivedRequest& request) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return go; });
            return service_answer(request);
        });
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::missing_primary);
        EXPECT_TRUE(show.translation_jobs().active());
        show.start_translation_job(TranslationJobKind::missing_secondary);
        show.start_translation_job(TranslationJobKind::automatic);
        EXPECT_TRUE(logs.contains("INFO show_control: Translate-missing-secondary skipped: active=True slides=2"));
        EXPECT_TRUE(logs.contains("INFO show_control: Auto-translation skipped: active=True slides=2"));
        {
            // go is set under the mutex before notify, so the waiting predicate cannot miss it.
            const std::lock_guard lock(mutex);
            go = true;
        }
        released.notify_all();
        show.translation_jobs().wait();
        // A skipped job is not queued: the secondary slot is still empty after the first job ends.
        EXPECT_EQ(translations(TranslationSlot::secondary), (std::vector<std::string> { "", "" }));
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "[fr] Deux" }));
    }

    // With no slides, every job kind is refused and logged with active=False, and nothing starts.
    TEST_F(ShowTranslation, AnEmptyShowRefusesEveryJob)
    {
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::automatic);
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.start_translation_job(TranslationJobKind::missing_secondary);
        EXPECT_TRUE(logs.contains("Auto-translation skipped: active=False slides=0"));
        EXPECT_TRUE(logs.contains("Translate-missing skipped: active=False slides=0"));
        EXPECT_TRUE(logs.contains("Translate-missing-secondary skipped: active=False slides=0"));
        EXPECT_FALSE(show.translation_jobs().active());
    }

    // Estimate 14 = "Bonjour" 7 + "Salut !" 7; the "# note" line does not count.
    TEST_F(ShowTranslation, ACompletedJobAddsItsEstimateToTheCounter)
    {
        load({ "Bonjour", "# note", "Salut !" });
        EXPECT_EQ(show.translation_jobs().estimate(TranslationJobKind::automatic), 14);
        show.start_translation_job(TranslationJobKind::automatic);
        show.translation_jobs().wait();
        EXPECT_EQ(show.settings().translation_chars_sent_monthly, 14);
        // Nothing is missing any more: the second job sends nothing and counts nothing.
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_EQ(show.settings().translation_chars_sent_monthly, 14);
        // The language diagnostic reports the same monthly counter.
        EXPECT_EQ(show.get_translation_language_diagnostic()["chars_sent_this_month"], 14);
    }

    // cancel() is called from the responder, so only the first slide's request is ever made.
    TEST_F(ShowTranslation, CancelStopsTheWritesAndAddsNothingToTheCounter)
    {
        load({ "Un", "Deux", "Trois" });
        server.set_responder([this](const ReceivedRequest& request) {
            // The operator cancels while the first slide's request is in flight.
            show.translation_jobs().cancel();
            return service_answer(request);
        });
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_EQ(server.request_count(), 1U);
        // Even the slide whose answer arrived after the cancel is not written.
        EXPECT_EQ(translations(), (std::vector<std::string> { "", "", "" }));
        EXPECT_TRUE(show.translation_jobs().cancelled());
        EXPECT_EQ(show.settings().translation_chars_sent_monthly, 0);
        // The next job clears the cancel.
        server.set_responder(service_answer);
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_FALSE(show.translation_jobs().cancelled());
        EXPECT_EQ(translations(), (std::vector<std::string> { "[fr] Un", "[fr] Deux", "[fr] Trois" }));
    }

    // A default TranslationServiceConfig gives a client that cannot be used: the job ends without
    // any request, and the log names the key variable to set.
    TEST_F(ShowTranslation, WithoutAClientTheJobEndsAtOnceAndSaysWhatToConfigure)
    {
        load({ "Un" });
        show.translation_jobs().set_client_factory([](const std::string& source, const std::string& target) {
            return make_translation_client(TranslationServiceConfig {}, source, target);
        });
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_FALSE(show.translation_jobs().active());
        EXPECT_EQ(translations(), std::vector<std::string> { "" });
        EXPECT_TRUE(logs.contains("VORMELLE_TRANSLATE_KEY"));
        EXPECT_EQ(show.settings().translation_chars_sent_monthly, 0);
        EXPECT_EQ(server.request_count(), 0U);
    }

    // In "original_translation" mode only the primary slot is on screen, so a secondary job
    // resends nothing and a primary job resends the current slide once.
    TEST_F(ShowTranslation, TheCurrentSlideIsResentAtTheEndOnlyWhenTheJobsTranslationIsOnScreen)
    {
        load({ "Un" });
        show.set_projection_mode("original_translation");
        // Reset after the mode change, so only sends made by the jobs are counted.
        output->sends = 0;
        show.start_translation_job(TranslationJobKind::missing_secondary);
        show.translation_jobs().wait();
        EXPECT_EQ(output->sends, 0);
        show.start_translation_job(TranslationJobKind::missing_primary);
        show.translation_jobs().wait();
        EXPECT_EQ(output->sends, 1);
    }

    // The hook gets one call per written slide with its zero-based index; "..." at index 1 is
    // skipped.
    TEST_F(ShowTranslation, EveryWrittenSlideReachesTheProgressHook)
    {
        load({ "Un", "...", "Deux" });
        std::vector<std::size_t> written;
        show.translation_jobs().set_progress_hook([&](const TranslationProgress& progress) {
            written.push_back(progress.index);
            EXPECT_EQ(progress.slot, TranslationSlot::secondary);
        });
        show.start_translation_job(TranslationJobKind::missing_secondary);
        show.translation_jobs().wait();
        EXPECT_EQ(written, (std::vector<std::size_t> { 0, 2 }));
    }

    // Under live lock, both the automatic job and the auto-translate switch are refused, and the
    // setting stays false.
    TEST_F(ShowTranslation, LiveLockRefusesJobsAndTheSwitch)
    {
        load({ "Un" });
        show.set_live_lock(true);
        LogCapture logs;
        show.start_translation_job(TranslationJobKind::automatic);
        show.set_auto_translate_enabled(true);
        EXPECT_FALSE(show.translation_jobs().active());
        EXPECT_FALSE(show.settings().auto_translate_enabled);
        EXPECT_TRUE(logs.contains("Automatic translation blocked"));
    }

    // The "German - de" label is stored as "de", and with the switch on the import starts an
    // automatic job; wait() makes the result visible.
    TEST_F(ShowTranslation, ImportWithTheSwitchOnStartsTheAutomaticJob)
    {
        show.import_and_extract(import_fixture("play.txt"), 40, true, "German - de");
        show.translation_jobs().wait();
        ASSERT_GT(show.slide_count(), 0U);
        EXPECT_EQ(show.settings().selected_language, "de");
        EXPECT_EQ(show.show().status(0), TranslationStatus::machine);
        EXPECT_EQ(show.get_translation(0).rfind("[de] ", 0), 0U) << show.get_translation(0);
    }

    // An unknown code is rejected with a warning and the earlier language is kept; a bare code
    // like "it" is accepted for the secondary slot.
    TEST_F(ShowTranslation, TargetLanguagesAreCheckedAgainstTheRegistry)
    {
        LogCapture logs;
        show.set_selected_language("German - de");
        EXPECT_EQ(show.settings().selected_language, "de");
        show.set_selected_language("xx");
        EXPECT_EQ(show.settings().selected_language, "de");
        EXPECT_TRUE(logs.contains("WARNING show_control: Unsupported primary translation language: xx"));
        show.set_secondary_language("it");
        EXPECT_EQ(show.settings().secondary_language, "it");
    }

    // Characters, not bytes: "Éé" counts 2 though it is four bytes in UTF-8, so 2 + "abc" 3 = 5;
    // "#BLACK" and "# SON: x" count nothing.
    TEST_F(ShowTranslation, EstimateCountsCharactersOfSlidesThatNeedTranslation)
    {
        load({ "Éé", "#BLACK", "abc", "# SON: x" });
        EXPECT_EQ(show.translation_jobs().estimate_characters(), 5);
        // Only listed slides are counted: index 9 is past the end and adds nothing, leaving slide
        // 2's 3.
        EXPECT_EQ(show.translation_jobs().estimate_characters(std::vector<std::size_t> { 2, 9 }), 3);
        set_translation(0, "", TranslationStatus::locked);
        // Slide 0 has an empty text but is locked, so the missing-primary estimate leaves it out.
        EXPECT_EQ(show.translation_jobs().estimate(TranslationJobKind::missing_primary), 3);
    }

} // namespace
} // namespace vormelle::testing
