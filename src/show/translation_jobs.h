#pragma once

#include "core/slides/slide_record.h"
#include "translation/translation_client.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vormelle {

class Dispatcher;
class Show;

// The three machine-translation jobs: translation 1 of every slide by blocks, or the missing translation 1 or 2
// slide by slide.
enum class TranslationJobKind { automatic, missing_primary, missing_secondary };

// The name Live Lock knows a job's start by ("Automatic translation", "Translate missing 1", ...).
std::string_view translation_job_action(TranslationJobKind kind);

// One slide a translation job has just written, as its progress hook is told of it.
struct TranslationProgress {
    TranslationJobKind job = TranslationJobKind::automatic;
    std::size_t index = 0;
    TranslationSlot slot = TranslationSlot::primary;
    std::string text;
};
using TranslationProgressHook = std::function<void(const TranslationProgress&)>;

// What a job takes from the show's settings, copied on the console thread when it starts, so the worker reads no
// setting the console may be changing meanwhile.
struct TranslationJobRequest {
    TranslationJobKind kind = TranslationJobKind::automatic;
    std::string source;
    std::string target;
    std::set<std::string> terms;
};

// How a job ended, as the console thread is told of it: whether its characters count (it was not cancelled), its
// estimate and the translation it filled.
struct TranslationJobEnd {
    bool counted = false;
    long long estimate = 0;
    TranslationSlot slot = TranslationSlot::primary;
};
using TranslationJobFinished = std::function<void(const TranslationJobEnd&)>;

// The machine-translation jobs of the open show. A job fills translation 1 or 2 on a worker thread of its own while
// the operator goes on working; one job at a time. It writes slide by slide under the show's lock, each write only
// when the write rule still allows it (not cancelled, the slide still holds the very text the job read, its status
// neither "locked" nor "validated"), marks the show unsaved and pauses 30 ms so the console follows. At its end it
// hands its TranslationJobEnd to the console thread through the dispatcher.
//
// It reads and writes the slides only; the settings, Live Lock and the outputs stay with whoever starts the jobs.
class TranslationJobs {
public:
    TranslationJobs(Show& show, Dispatcher& dispatcher);
    TranslationJobs(const TranslationJobs&) = delete;
    TranslationJobs& operator=(const TranslationJobs&) = delete;
    // Cancels the running job and waits for its worker: it writes into the show, which outlives this.
    ~TranslationJobs();

    // Starts the job on a worker and returns at once; logs its "skipped" line and does nothing when a job runs or
    // the show is empty. `finished` runs on the console thread once the job has ended. Console thread.
    void start(TranslationJobRequest request, TranslationJobFinished finished);
    // Asks the running job to stop at its next check and bumps; a request in flight is abandoned within about a
    // second. Also the stop flag that an import or a new project raises. The flag stays set until the next job
    // starts. Any thread.
    void cancel();
    // Blocks until the job's worker has ended (at once when none runs). Not from the worker itself.
    void wait();

    // The running job's progress: slides looked at so far of the slides it goes through (both 0 when none ran).
    struct Progress {
        std::size_t done = 0;
        std::size_t total = 0;
    };
    Progress progress() const { return { m_done.load(), m_total.load() }; }
    bool cancelled() const { return m_cancelled; }
    bool active() const { return m_active; }

    // How jobs make their client; without one every job ends at once, logged. Set before the first job.
    void set_client_factory(TranslationClientFactory factory) { m_factory = std::move(factory); }
    bool has_client_factory() const { return static_cast<bool>(m_factory); }
    // Told on the worker's thread of every slide a job writes. Set before the first job.
    void set_progress_hook(TranslationProgressHook hook) { m_progress_hook = std::move(hook); }

    // The characters a job would send: the lengths of the slide texts (untrimmed) at `indexes` (every slide when
    // absent) that need translation; indexes outside the show are ignored.
    long long estimate_characters(const std::optional<std::vector<std::size_t>>& indexes = std::nullopt) const;
    // The estimate of the job of `kind`: every slide for the automatic job; for a missing-translation job the
    // slides whose translation is blank and whose status is neither "locked" nor "validated".
    long long estimate(TranslationJobKind kind) const;

private:
    struct Job;
    void run(const Job& job);
    void run_automatic(const Job& job, TranslationClient& client);
    void run_missing(const Job& job, TranslationClient& client);
    // Translates one text with the job's protected names; throws TranslationError.
    static std::string translate_preserving_terms(const Job& job, TranslationClient& client, std::string_view text);
    // The write rule, checked and acted on under the slide lock; true when written.
    bool can_write(std::size_t index, std::string_view snapshot, TranslationSlot slot) const;
    bool write(const Job& job, std::size_t index, std::string_view snapshot, const std::string& text);
    // The 30 ms after each written slide; a cancel ends it early.
    void pause_after_write();

    Show& m_show;
    Dispatcher& m_dispatcher;
    TranslationClientFactory m_factory;
    TranslationProgressHook m_progress_hook;
    std::atomic<bool> m_active = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<std::size_t> m_done = 0;
    std::atomic<std::size_t> m_total = 0;
    std::mutex m_thread_lock;
    std::thread m_thread; // under m_thread_lock
    std::mutex m_pause_lock;
    std::condition_variable m_pause;
};

} // namespace vormelle
