/*
 * Runs ShowController edits on the test thread while a fake translation worker writes machine
 * translations on another thread, then checks that the shared data still holds together. The
 * worker takes the store's lock for each write and writes a translation derived from the slide's
 * current text, so a machine translation that no longer equals the prefix plus its slide's text
 * shows that an edit and a worker write interleaved badly. The tests drive random edit mixes from
 * fixed seeds and check the invariant, slide ids, and that applying a settings cache keeps
 * translations written in between. The seeds make the edit sequence repeatable, but not the thread
 * interleaving.
 */
#include "show_fixture.h"

#include <atomic>
#include <random>
#include <set>
#include <thread>

namespace vormelle::testing {
namespace {

    // Marks worker output: a machine translation is always this prefix followed by its slide's
    // text at the time of writing.
    constexpr const char* machine_prefix = "tr:";

    // Plays the translation worker: under the store's lock it reads a slide's text, respects validated and locked
    // statuses, and writes a machine translation derived from that text together with its status.
    class FakeTranslationWorker {
    public:
        // The thread starts running run() here, which relies on m_stop and m_writes already being
        // built.
        explicit FakeTranslationWorker(ShowController& show)
            : m_show(show)
            , m_thread([this] { run(); })
        {
        }
        FakeTranslationWorker(const FakeTranslationWorker&) = delete;
        FakeTranslationWorker& operator=(const FakeTranslationWorker&) = delete;
        // Joins the thread, so a worker that goes out of scope never keeps touching the show after
        // it.
        ~FakeTranslationWorker() { stop(); }

        void stop()
        {
            // The worker sees the flag at its next loop check, after finishing any write it is
            // making under the lock.
            m_stop = true;
            if (m_thread.joinable())
                m_thread.join();
        }
        long long writes() const { return m_writes; }

    private:
        void run()
        {
            std::mt19937 random(99);
            Show& store = m_show.show();
            while (!m_stop) {
                // The lock is taken anew each pass, so the test thread can get in between two
                // worker writes.
                const std::scoped_lock lock(store.lock());
                const std::size_t count = m_show.slide_count();
                // With no slides there is nothing to pick; continue ends the pass, which releases
                // the lock before the next try.
                if (count == 0)
                    continue;
                const auto index = static_cast<long long>(random() % count);
                const bool secondary = random() % 2 == 1;
                const TranslationSlot slot = secondary ? TranslationSlot::secondary : TranslationSlot::primary;
                // The status check and the write happen under one lock, so a slide cannot be
                // validated or locked between them.
                const std::string status = m_show.get_translation_status(index, slot);
                if (status == "validated" || status == "locked")
                    continue;
                std::string translation = machine_prefix + m_show.subtitle(index);
                // Text and status are written under the same lock, so nothing that takes the lock
                // ever sees one without the other.
                store.set_translation(index, slot, std::move(translation));
                m_show.set_translation_status(index, TranslationStatus::machine, slot);
                ++m_writes;
            }
        }

        ShowController& m_show;
        std::atomic<bool> m_stop = false;
        std::atomic<long long> m_writes = 0;
        // Declared last so that it is built after m_stop and m_writes, which the running thread
        // uses at once.
        std::thread m_thread;
    };

    class ShowConcurrency : public ShowFixture {
    protected:
        void SetUp() override
        {
            std::vector<std::string> slides;
            for (int i = 0; i < 40; ++i)
                slides.push_back("Réplique numéro " + std::to_string(i));
            // Forty slides with distinct texts, so a translation made from the wrong slide does
            // not match by chance.
            load(slides, 0);
        }

        void select_random(std::mt19937& random)
        {
            // Without this check an empty show would make the modulo divide by zero.
            if (!show.empty())
                select(static_cast<long long>(random() % show.slide_count()));
        }

        // Every machine translation made from the slide's current text, and the current slide inside the show.
        void expect_consistent()
        {
            // Holding the store's lock keeps the worker from writing halfway through the check.
            const std::scoped_lock lock(show.show().lock());
            const std::size_t count = show.slide_count();
            // An ASSERT failing here returns from this helper only; the test goes on and reports
            // the failure.
            ASSERT_TRUE(count == 0 || show.current_index() < count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto at = static_cast<long long>(i);
                if (show.get_translation_status(at) == "machine") {
                    ASSERT_EQ(show.get_translation(at), machine_prefix + show.subtitle(at)) << i;
                }
                if (show.get_translation_status(at, TranslationSlot::secondary) == "machine") {
                    ASSERT_EQ(show.get_secondary_translation(at), machine_prefix + show.subtitle(at)) << i;
                }
            }
        }
    };

    // Edits that keep "a machine translation matches its slide's text" true: they either leave a slide's text
    // alone or clear or overwrite its translations when they change it.
    TEST_F(ShowConcurrency, WorkerWritesStayConsistentWithConsoleEdits)
    {
        FakeTranslationWorker worker(show);
        std::mt19937 random(7);
        // 1500 steps with seed 7; the nine cases below all keep the machine-translation invariant
        // true.
        for (int step = 0; step < 1500; ++step) {
            const std::string unique = "Texte " + std::to_string(step);
            switch (random() % 9) {
            case 0:
                show.update_slide(unique);
                break;
            case 1:
                show.insert_slide_after(unique);
                break;
            case 2:
                // Deletes stop at ten slides, so the show never empties and the worker always has
                // slides to write to.
                if (show.slide_count() > 10)
                    show.delete_current_slide();
                break;
            case 3:
                show.update_translation_entry("edited " + unique);
                break;
            case 4:
                show.make_current_black();
                break;
            case 5:
                show.undo();
                break;
            case 6:
                show.redo();
                break;
            case 7:
                show.lock_current_translation(TranslationSlot::secondary);
                break;
            default:
                select_random(random);
                break;
            }
            // Checked every 100 steps starting at step 0, and once more after the worker has
            // stopped.
            if (step % 100 == 0)
                expect_consistent();
        }
        worker.stop();
        expect_consistent();
        // The worker must have written at least once, or the test never raced anything.
        EXPECT_GT(worker.writes(), 0);
    }

    // The whole edit mix, including splits, merges and bulk clears: lists stay aligned and nothing corrupts memory
    // (run in the sanitizer builds).
    TEST_F(ShowConcurrency, EveryEditStaysAlignedBesideTheWorker)
    {
        // The splitter cuts at the first space into at most two pieces, so splits always yield
        // real new slides.
        show.set_slide_splitter([](const std::string& text, const ShowSettings&) {
            const auto middle = text.find(' ');
            if (middle == std::string::npos)
                return std::vector<std::string> { text };
            return std::vector<std::string> { text.substr(0, middle), text.substr(middle + 1) };
        });
        FakeTranslationWorker worker(show);
        std::mt19937 random(11);
        for (int step = 0; step < 1500; ++step) {
            switch (random() % 12) {
            case 0:
                // Cursors from 0 to 19 include positions at the ends of the text and past them.
                show.split_current_slide(static_cast<long long>(random() % 20));
                break;
            case 1:
                show.merge_with_next();
                break;
            case 2:
                show.clear_all_translations();
                break;
            case 3:
                show.clear_secondary_translations();
                break;
            case 4:
                show.update_current_texts("Ligne " + std::to_string(step), "a", "");
                break;
            case 5:
                // Offsets range from -5 to 5.
                show.adjust_current_slide_font_offset(static_cast<long long>(random() % 11) - 5);
                break;
            case 6:
                if (show.slide_count() > 10)
                    show.delete_current_slide();
                break;
            case 7:
                show.undo();
                break;
            case 8:
                show.insert_black_slide_after();
                break;
            case 9:
                // A read-only summary, run so that reading all statuses also races the worker.
                show.translation_status_summary();
                break;
            default:
                select_random(random);
                break;
            }
        }
        worker.stop();
        const std::scoped_lock lock(show.show().lock());
        const std::vector<std::string> ids = slide_ids();
        // A split or merge racing the worker must neither duplicate nor blank an id.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "every slide keeps its own id";
        EXPECT_TRUE(std::none_of(ids.begin(), ids.end(), [](const std::string& id) { return id.empty(); }));
        EXPECT_GT(worker.writes(), 0);
    }

    // Applying a project cache (settings from the console, a project being opened) reads the slides and replaces
    // them with what it read: a translation written by the worker in between must still be there afterwards.
    TEST_F(ShowConcurrency, ATranslationWrittenWhileACacheIsAppliedIsKept)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < 400; ++i)
            texts.push_back("Réplique " + std::to_string(i));
        // Replaces the 40 slides from SetUp with 400, giving the writer a long run to overlap with
        // the applies.
        load(texts, 0);
        std::atomic<bool> done = false;
        std::thread writer([this, &done] {
            Show& store = show.show();
            for (long long index = 0; index < 400; ++index) {
                // Writes straight through the store's set_translation, the way the worker does,
                // between any two applies.
                store.set_translation(index, TranslationSlot::primary, machine_prefix + std::to_string(index));
                // Yielding lets the apply loop run between writes, so writes land while a cache is
                // being applied.
                std::this_thread::yield();
            }
            done = true;
        });
        int applies = 0;
        while (!done) {
            // The font size cycles from 40 to 46, so each apply carries a change rather than
            // repeating the last one.
            show.apply_runtime_settings(nlohmann::json { { "font_size", 40 + applies % 7 } });
            ++applies;
        }
        writer.join();
        EXPECT_GT(applies, 0);
        // Each of the 400 writes must survive every apply that ran at the same time.
        for (long long index = 0; index < 400; ++index)
            ASSERT_EQ(show.get_translation(index), machine_prefix + std::to_string(index)) << index;
    }

} // namespace
} // namespace vormelle::testing
