// The machine-translation jobs: starting one, its worker (by blocks or slide by slide), the protected names, the
// write rule under the slide lock, cancel, progress and the character estimate.
#include "show/translation_jobs.h"

#include "core/app/dispatcher.h"
#include "core/app/log_modules.h"
#include "core/slides/show.h"
#include "core/slides/slide_model.h"
#include "core/text/ignorable.h"
#include "core/text/text.h"
#include "translation/protected_terms.h"
#include "translation/translation_blocks.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

namespace vormelle {

namespace {

    // The longest pause between two successful writes; cancel() ends it early through the
    // condition variable.
    constexpr std::chrono::milliseconds kPauseAfterWrite { 30 };
    // Written as the translation of a slide whose own request failed, in both the per-slide
    // fallback and missing jobs.
    constexpr const char* kErrorText = "(erreur)";

    // The names and log lines of each job.
    struct JobTexts {
        const char* action;
        const char* thread;
        const char* log_name;
        const char* failure; // the slide failure line's subject: "<failure> failed for slide <n>"
    };

    // Any kind not matched by the first two cases falls through to the texts of the secondary job.
    const JobTexts& texts_of(TranslationJobKind kind)
    {
        static const JobTexts automatic { "Automatic translation", "AutoTranslation", "Auto-translation",
            "Translation" };
        static const JobTexts missing { "Translate missing 1", "TranslateMissing", "Translate-missing", "Translation" };
        static const JobTexts secondary { "Translate missing 2", "TranslateMissingSecondary",
            "Translate-missing-secondary", "Secondary translation" };
        switch (kind) {
        case TranslationJobKind::automatic:
            return automatic;
        case TranslationJobKind::missing_primary:
            return missing;
        case TranslationJobKind::missing_secondary:
            break;
        }
        return secondary;
    }

    TranslationSlot slot_of(TranslationJobKind kind)
    {
        return kind == TranslationJobKind::missing_secondary ? TranslationSlot::secondary : TranslationSlot::primary;
    }

    // A translation kept from before its slide was revised waits for the operator's review; a job does not
    // replace it any more than a validated one.
    bool protects_translation(TranslationStatus status)
    {
        return status == TranslationStatus::locked || status == TranslationStatus::validated
            || status == TranslationStatus::to_review;
    }

    // Black slides, cues of every kind and ignorable texts are never sent.
    bool never_translated(std::string_view text)
    {
        // Trimmed first, so surrounding blanks cannot hide a black slide, cue or ignorable text.
        const std::string trimmed = text::trim(text);
        return is_black_slide(trimmed) || is_comment_slide(trimmed) || is_ignorable(trimmed);
    }

} // namespace

std::string_view translation_job_action(TranslationJobKind kind) { return texts_of(kind).action; }

// Everything a worker needs, fixed when the job starts.
struct TranslationJobs::Job {
    TranslationJobKind kind = TranslationJobKind::automatic;
    TranslationSlot slot = TranslationSlot::primary;
    std::string source;
    std::string target;
    std::set<std::string> terms;
    // Computed once in start() and reported unchanged in TranslationJobEnd, whatever the worker
    // actually sent.
    long long estimate = 0;
    // Copies of the factory and progress hook taken at start, so replacing either afterwards does
    // not affect the running worker.
    TranslationClientFactory factory;
    TranslationProgressHook progress;
    TranslationJobFinished finished;
};

TranslationJobs::TranslationJobs(Show& show, Dispatcher& dispatcher)
    : m_show(show)
    , m_dispatcher(dispatcher)
{
}

TranslationJobs::~TranslationJobs()
{
    // The worker uses m_show, the lock and the condition variable, so it is cancelled and joined
    // before they are destroyed.
    cancel();
    wait();
}

void TranslationJobs::cancel()
{
    // Also read by the client as its abort flag, which makes a cancel end the request in flight.
    // The bump lets the console see the change.
    m_cancelled = true;
    {
        // Taken so a worker between its check and its wait cannot miss the wake-up.
        const std::lock_guard pause(m_pause_lock);
    }
    m_pause.notify_all();
    m_show.bump();
}

void TranslationJobs::wait()
{
    std::thread finished;
    {
        const std::lock_guard guard(m_thread_lock);
        // The thread is moved out under the lock and joined outside it, so start() is not blocked
        // on m_thread_lock for the whole join.
        finished = std::move(m_thread);
    }
    if (finished.joinable())
        finished.join();
}

void TranslationJobs::start(TranslationJobRequest request, TranslationJobFinished finished)
{
    const JobTexts& texts = texts_of(request.kind);
    const std::size_t slides = m_show.size();
    // A second start while one runs, or a start on an empty show, is logged and dropped;
    // `finished` is then never called.
    if (m_active || slides == 0) {
        show_log()->info("{} skipped: active={} slides={}", texts.log_name, m_active ? "True" : "False", slides);
        return;
    }
    // The previous worker has cleared its flag and is about to end; its thread is collected before a new one.
    wait();

    auto job = std::make_shared<Job>();
    job->kind = request.kind;
    job->slot = slot_of(request.kind);
    job->source = std::move(request.source);
    job->target = std::move(request.target);
    job->terms = std::move(request.terms);
    job->factory = m_factory;
    job->progress = m_progress_hook;
    job->finished = std::move(finished);

    // Counters are reset before m_active is set, so nothing watching the active flag sees the
    // previous job's progress.
    m_cancelled = false;
    m_done = 0;
    m_total = slides;
    m_active = true;
    job->estimate = estimate(request.kind);
    m_show.bump();
    show_log()->info("{} started: {} slides, target={}", texts.log_name, slides, job->target);

    const std::lock_guard guard(m_thread_lock);
    m_thread = std::thread([this, job] {
        // Linux thread names hold at most 15 characters plus the terminator, so
        // "TranslateMissingSecondary" is cut to its first 15 characters.
        pthread_setname_np(pthread_self(), std::string(texts_of(job->kind).thread).substr(0, 15).c_str());
        run(*job);
    });
}

// If the client cannot be made, the job ends without posting `finished`, so no characters are
// counted for it.
void TranslationJobs::run(const Job& job)
{
    const JobTexts& texts = texts_of(job.kind);
    std::unique_ptr<TranslationClient> client;
    try {
        if (!job.factory)
            throw TranslationError("no translation service is attached to this program");
        client = job.factory(job.source, job.target);
        if (!client)
            throw TranslationError("the translation service gave no client");
        // A cancel (the operator's, or the console closing) also ends the request in flight.
        client->set_abort_flag(&m_cancelled);
    } catch (const std::exception& failure) {
        show_log()->error("{}: could not start the translation client: {}", texts.log_name, failure.what());
        m_active = false;
        m_show.bump();
        return;
    }

    try {
        if (job.kind == TranslationJobKind::automatic)
            run_automatic(job, *client);
        else
            run_missing(job, *client);
    } catch (const std::exception& failure) {
        // A background loop logs and ends; the slides written so far stay.
        show_log()->error("{} stopped: {}", texts.log_name, failure.what());
    }

    // counted is read after the loop, so a cancel at any point, even after the last write, makes
    // counted false.
    const TranslationJobEnd end { !m_cancelled, job.estimate, job.slot };
    // The counter and the settings the re-send reads belong to the console thread.
    if (job.finished)
        m_dispatcher.post([finished = job.finished, end] { finished(end); });
    show_log()->info("{} finished", texts.log_name);
    // m_active is cleared only after `finished` is posted, so a new start cannot begin before this
    // job's end is queued.
    m_active = false;
    m_show.bump();
}

// Groups the original texts with translation_blocks and sends each block as one joined request. It
// writes the cut answer back only when the number of parts equals the number of slides; otherwise
// it falls back to one request per slide. For example, a block {3,4,5} whose answer cuts into 2
// parts is retranslated as three single requests.
void TranslationJobs::run_automatic(const Job& job, TranslationClient& client)
{
    std::vector<std::string> slide_texts;
    m_show.records().for_each([&](std::size_t, const SlideRecord& slide) { slide_texts.push_back(slide.text); });
    const auto write_one = [&](std::size_t index, const std::string& snapshot, const std::string& text) {
        if (write(job, index, snapshot, text))
            pause_after_write();
    };

    for (const std::vector<std::size_t>& block : translation_blocks(slide_texts)) {
        if (m_cancelled)
            return;
        // Progress jumps to the block's last index plus one before the block is translated; an
        // empty block leaves it unchanged.
        m_done = block.empty() ? m_done.load() : block.back() + 1;
        m_show.bump();
        // A block is skipped only when every slide in it already has a translation 1. Otherwise
        // all its slides are sent, and writing then depends only on can_write.
        const bool all_translated = std::all_of(block.begin(), block.end(),
            [&](std::size_t index) { return !text::is_blank(m_show.translation(static_cast<long long>(index))); });
        if (all_translated)
            continue;

        std::vector<std::string> snapshots;
        // Texts are re-read here rather than taken from slide_texts, and each write compares
        // against these snapshots.
        for (const std::size_t index : block)
            snapshots.push_back(m_show.text(static_cast<long long>(index)));
        std::optional<std::string> answer;
        try {
            answer = translate_preserving_terms(job, client, join_block_request(snapshots));
        } catch (const std::exception& failure) {
            std::string indexes;
            for (const std::size_t index : block)
                indexes += (indexes.empty() ? "" : ", ") + std::to_string(index);
            show_log()->warn("Block translation failed for slides [{}]: {}", indexes, failure.what());
        }

        const std::vector<std::string> parts = answer ? cut_block_answer(*answer) : std::vector<std::string> {};
        // Block parts are trimmed before writing; a failed block request leaves `answer` empty and
        // lands in the per-slide loop.
        if (parts.size() == block.size()) {
            for (std::size_t position = 0; position < block.size(); ++position) {
                if (m_cancelled)
                    return;
                write_one(block[position], snapshots[position], text::trim(parts[position]));
            }
            continue;
        }
        for (std::size_t position = 0; position < block.size(); ++position) {
            if (m_cancelled)
                return;
            const std::string source = text::trim(snapshots[position]);
            std::string result;
            try {
                result = translate_preserving_terms(job, client, source);
            } catch (const std::exception& failure) {
                show_log()->warn("Translation failed for slide {}: {}", block[position] + 1, failure.what());
                result = kErrorText;
            }
            write_one(block[position], snapshots[position], result);
        }
    }
}

// m_show.size() is re-read on each pass, so slides added or removed during the job move the end. A
// slide is sent only when its slot is blank, can_write accepts it and its text is not in the
// never-translated set.
void TranslationJobs::run_missing(const Job& job, TranslationClient& client)
{
    const JobTexts& texts = texts_of(job.kind);
    for (std::size_t index = 0; index < m_show.size(); ++index) {
        const auto position = static_cast<long long>(index);
        const std::string snapshot = m_show.text(position);
        if (m_cancelled)
            return;
        // Progress counts the slide being examined, whether or not it is sent: index 0 gives 1.
        m_done = index + 1;
        if (!text::is_blank(m_show.translation(position, job.slot)) || !can_write(index, snapshot, job.slot)
            || never_translated(snapshot))
            continue;
        std::string result;
        try {
            result = translate_preserving_terms(job, client, snapshot);
        } catch (const std::exception& failure) {
            show_log()->warn("{} failed for slide {}: {}", texts.failure, index + 1, failure.what());
            result = kErrorText;
        }
        if (write(job, index, snapshot, result))
            pause_after_write();
    }
}

std::string TranslationJobs::translate_preserving_terms(
    const Job& job, TranslationClient& client, std::string_view text)
{
    // Protected terms are swapped out before the request and restored in the answer. A text that
    // is blank after protection returns an empty string without calling the client.
    const ProtectedText protection = protect_terms_for_translation(text, job.terms);
    if (text::is_blank(protection.text))
        return {};
    return restore_protected_terms(client.translate(protection.text), protection);
}

bool TranslationJobs::can_write(std::size_t index, std::string_view snapshot, TranslationSlot slot) const
{
    // write() calls this while already holding a guard, so the same thread takes m_show.lock() a
    // second time there.
    const Show::Guard guard(m_show.lock());
    if (m_cancelled || index >= m_show.size())
        return false;
    const auto position = static_cast<long long>(index);
    // Refuses when the original changed since its snapshot, or when the slot's status is locked,
    // validated or to_review.
    return m_show.text(position) == snapshot && !protects_translation(m_show.status(position, slot));
}

bool TranslationJobs::write(const Job& job, std::size_t index, std::string_view snapshot, const std::string& text)
{
    {
        // The rule and the write under one hold of the lock: an edit cannot slip in between them.
        const Show::Guard guard(m_show.lock());
        if (!can_write(index, snapshot, job.slot))
            return false;
        const auto position = static_cast<long long>(index);
        m_show.set_translation(position, job.slot, text);
        // A blank result leaves status empty; any other text, including kErrorText, is marked
        // machine.
        m_show.set_status(
            position, job.slot, text::is_blank(text) ? TranslationStatus::empty : TranslationStatus::machine);
    }
    // mark_unsaved and the progress hook run after the guard is released. The caller pauses only
    // when this returns true.
    m_show.mark_unsaved();
    if (job.progress)
        job.progress({ job.kind, index, job.slot, text });
    return true;
}

void TranslationJobs::pause_after_write()
{
    std::unique_lock pause(m_pause_lock);
    // Waits up to 30 ms and returns at once once m_cancelled is set.
    m_pause.wait_for(pause, kPauseAfterWrite, [this] { return m_cancelled.load(); });
}

// With no index list, every slide is considered; out-of-range indexes are skipped. Only originals
// that slide_requires_translation accepts add their text::length. For example, indexes {0, 7} on a
// three-slide show count slide 0 only.
long long TranslationJobs::estimate_characters(const std::optional<std::vector<std::size_t>>& indexes) const
{
    const SlideRecords slides = m_show.records();
    long long characters = 0;
    const auto count = [&](std::size_t index) {
        if (index < slides.size() && slide_requires_translation(slides[index].text))
            characters += static_cast<long long>(text::length(slides[index].text));
    };
    if (indexes) {
        for (const std::size_t index : *indexes)
            count(index);
    } else {
        for (std::size_t index = 0; index < slides.size(); ++index)
            count(index);
    }
    return characters;
}

long long TranslationJobs::estimate(TranslationJobKind kind) const
{
    // The automatic estimate covers every slide needing translation, even ones already translated.
    // Missing jobs count only slides whose slot is blank and not protected.
    if (kind == TranslationJobKind::automatic)
        return estimate_characters();
    const TranslationSlot slot = slot_of(kind);
    std::vector<std::size_t> missing;
    m_show.records().for_each([&](std::size_t index, const SlideRecord& slide) {
        if (text::is_blank(slide.translation(slot)) && !protects_translation(slide.status(slot)))
            missing.push_back(index);
    });
    return estimate_characters(missing);
}

} // namespace vormelle
