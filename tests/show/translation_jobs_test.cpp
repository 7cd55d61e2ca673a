// The translation jobs on a bare show, without a controller: what reaches the console thread at a job's end, the
// write rule, progress, cancel, and the jobs that never start.
#include "show/translation_jobs.h"

#include "core/app/dispatcher.h"
#include "core/slides/show.h"
#include "core/slides/slide_record.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vormelle::testing {
namespace {

    // Answers the text in capitals at once (block markers are capitals already, so blocks survive); records what
    // it was asked.
    class CapitalsClient final : public TranslationClient {
    public:
        // The record is shared, so the fixture reads it after the client, made on the worker's
        // side, is gone.
        explicit CapitalsClient(std::shared_ptr<std::vector<std::string>> asked)
            : m_asked(std::move(asked))
        {
        }
        // Every text is recorded before answering, which is how tests prove which slides were
        // asked for.
        std::string translate(std::string_view text) override
        {
            m_asked->emplace_back(text);
            std::string answer(text);
            std::transform(answer.begin(), answer.end(), answer.begin(),
                [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return answer;
        }

    private:
        std::shared_ptr<std::vector<std::string>> m_asked;
    };

    class TranslationJobsTest : public ::testing::Test {
    protected:
        TranslationJobsTest()
        {
            // The factory ignores both language strings; each client shares the fixture's record.
            jobs.set_client_factory(
                [this](const std::string&, const std::string&) { return std::make_unique<CapitalsClient>(asked); });
        }

        // Loading replaces the whole show, so each case in a loop starts from its own slides.
        void load(const std::vector<std::string>& texts) { show.replace(slide_records_from_texts(texts), 0); }

        // Starts a job and waits for its worker; the end stays queued on the console thread's dispatcher.
        void run(TranslationJobKind kind)
        {
            // The callback only stores the end; it runs when the console dispatcher drains, not
            // when the worker finishes.
            jobs.start({ kind, "fr", "de", {} }, [this](const TranslationJobEnd& end) { ended = end; });
            jobs.wait();
        }

        Show show;
        ManualDispatcher console;
        // Declared after show and console so both are built before the jobs that use them.
        TranslationJobs jobs { show, console };
        std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
        std::optional<TranslationJobEnd> ended;
    };

    TEST_F(TranslationJobsTest, AMissingJobFillsItsSlotAndHandsItsEndToTheConsoleThread)
    {
        load({ "Un", "Deux", "Trois" });
        show.set_translation(1, TranslationSlot::secondary, "gardé");
        const long long estimate = jobs.estimate(TranslationJobKind::missing_secondary);
        // The estimate sums the lengths of the texts still missing: "Un" 2 plus "Trois" 5, as
        // slide 1 already has a secondary translation.
        EXPECT_EQ(estimate, 2 + 5);
        run(TranslationJobKind::missing_secondary);

        // Slide 1 is never asked for, and its translation is kept.
        EXPECT_EQ(*asked, (std::vector<std::string> { "Un", "Trois" }));
        EXPECT_EQ(show.translation(0, TranslationSlot::secondary), "UN");
        EXPECT_EQ(show.status(0, TranslationSlot::secondary), TranslationStatus::machine);
        EXPECT_EQ(show.translation(1, TranslationSlot::secondary), "gardé");
        EXPECT_EQ(show.translation(0, TranslationSlot::primary), "");
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_FALSE(jobs.active());
        // Progress counts all three slides, including the one left alone.
        EXPECT_EQ(jobs.progress().done, 3U);
        EXPECT_EQ(jobs.progress().total, 3U);

        // The end belongs to the console thread: nothing until it drains its tasks.
        EXPECT_FALSE(ended.has_value());
        // One queued task: the end callback.
        EXPECT_EQ(console.drain(), 1U);
        ASSERT_TRUE(ended.has_value());
        EXPECT_TRUE(ended->counted);
        EXPECT_EQ(ended->estimate, estimate);
        EXPECT_EQ(ended->slot, TranslationSlot::secondary);
    }

    TEST_F(TranslationJobsTest, TheWriteRuleSparesLockedAndValidatedTranslations)
    {
        load({ "Un", "Deux", "Trois" });
        show.set_status(0, TranslationSlot::primary, TranslationStatus::locked);
        show.set_status(2, TranslationSlot::primary, TranslationStatus::validated);
        // Only "Deux" counts, 4: the locked and the validated slides are excluded.
        EXPECT_EQ(jobs.estimate(TranslationJobKind::missing_primary), 4);
        // The automatic estimate counts all three texts, 2+4+5 = 11, although the run writes only
        // slide 1.
        EXPECT_EQ(jobs.estimate(TranslationJobKind::automatic), 2 + 4 + 5);
        run(TranslationJobKind::automatic);

        EXPECT_EQ(show.translation(0), "");
        EXPECT_EQ(show.translation(1), "DEUX");
        EXPECT_EQ(show.translation(2), "");
        EXPECT_EQ(show.status(0), TranslationStatus::locked);
    }

    TEST_F(TranslationJobsTest, ACancelledJobWritesNothingMoreAndItsEndDoesNotCount)
    {
        load({ "Un", "Deux" });
        // The first written slide cancels: the second is never asked for.
        jobs.set_progress_hook([this](const TranslationProgress&) { jobs.cancel(); });
        // Cancelling from the hook after the first write stops the worker before it asks for
        // "Deux".
        run(TranslationJobKind::missing_primary);
        console.drain();

        EXPECT_EQ(*asked, (std::vector<std::string> { "Un" }));
        EXPECT_EQ(show.translation(1), "");
        EXPECT_TRUE(jobs.cancelled());
        ASSERT_TRUE(ended.has_value());
        // The end is still delivered, but marked as not counted.
        EXPECT_FALSE(ended->counted);

        // The next job clears the cancel.
        jobs.set_progress_hook({});
        // Starting a new job resets the cancel flag, so this run translates slide 1.
        run(TranslationJobKind::missing_primary);
        EXPECT_FALSE(jobs.cancelled());
        EXPECT_EQ(show.translation(1), "DEUX");
    }

    TEST_F(TranslationJobsTest, JobsThatCannotRunEndWithoutTouchingTheShow)
    {
        struct Case {
            const char* name;
            std::vector<std::string> slides;
            bool factory;
            const char* log;
            bool ends; // whether the console thread hears of its end
        };
        // In neither case does an end reach the console thread; only the log line tells them
        // apart.
        const std::vector<Case> cases {
            { "empty show", {}, true, "Translate-missing skipped: active=False slides=0", false },
            { "no client", { "Un" }, false, "Translate-missing: could not start the translation client", false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            load(c.slides);
            // Clearing the factory leaves it cleared for later cases, so the case that needs it
            // comes last.
            if (!c.factory)
                jobs.set_client_factory({});
            LogCapture logs;
            run(TranslationJobKind::missing_primary);
            EXPECT_TRUE(logs.contains(c.log));
            EXPECT_EQ(console.drain(), c.ends ? 1U : 0U);
            EXPECT_FALSE(jobs.active());
            EXPECT_TRUE(asked->empty());
            // Loading alone leaves the show saved, so any write would show here.
            EXPECT_FALSE(show.is_unsaved());
        }
    }

} // namespace
} // namespace vormelle::testing
