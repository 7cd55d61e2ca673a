/*
 * Reads a revised draft of the script into slides with the show's split settings, aligns them to
 * the show's current slide texts and keeps everything in a ScriptRevision without touching the
 * show. apply_revised_script later installs that revision, but only if the show's texts still
 * equal the ones it was aligned to, so the read must come first and any edit in between makes it
 * stale. write_revision_report turns the revision's rows into a CSV file.
 */
#include "show/script_revision.h"

#include "core/app/atomic_file.h"
#include "core/app/log_modules.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/revision/revised_slides.h"
#include "import/document_import.h"
#include "show/document_slides.h"
#include "show/show_controller.h"

#include <set>

namespace vormelle {

namespace {

    // The original texts in slide order. They feed the alignment and also serve as the fingerprint
    // that apply_revised_script compares to detect a stale revision.
    std::vector<std::string> slide_texts(const SlideRecords& slides)
    {
        std::vector<std::string> texts;
        texts.reserve(slides.size());
        slides.for_each([&texts](std::size_t, const SlideRecord& slide) { texts.push_back(slide.text); });
        return texts;
    }

    // Where the operator stands after the update: on the slide they were on when it is still there, else on the
    // first slide that came from a later one (the next line the actors will speak), else the last slide.
    std::size_t place_after_update(
        const SlideRecords& revised, const revision::SlideAlignment& alignment, const std::string& id, std::size_t old)
    {
        // A slide that kept its id wins, wherever it moved.
        for (std::size_t n = 0; n < revised.size(); ++n) {
            if (revised[n].id == id) {
                return n;
            }
        }
        // Index n of the alignment's new slides is taken as index n of the revised slides.
        // Example: the operator was on old slide 5, which is gone; new slide 3 came from old 4 and
        // new slide 4 from old 6, so 4 is chosen.
        for (std::size_t n = 0; n < alignment.new_slides.size(); ++n) {
            const auto& from = alignment.new_slides[n].old_slides;
            if (!from.empty() && from.front() >= old) {
                return n;
            }
        }
        // An empty revision yields 0.
        return revised.size() == 0 ? 0 : revised.size() - 1;
    }

} // namespace

ScriptRevision read_revised_script(const ShowController& show, const std::filesystem::path& document)
{
    // Read first: a document that cannot be read throws before anything is made.
    const std::string raw = read_text_document(document);
    DocumentSlides slides = slides_of_document(raw, show.settings());
    ScriptRevision revision;
    revision.document = document;
    // Snapshot of the texts at read time; apply compares against exactly these.
    revision.current_texts = slide_texts(show.show().records());
    revision.new_texts = std::move(slides.slides);
    revision.prepared_text = std::move(slides.prepared.text);
    revision.protected_terms = std::move(slides.prepared.protected_terms);
    revision.alignment = revision::align_slides(revision.current_texts, revision.new_texts);
    revision.rows = revision::revision_rows(revision.current_texts, revision.new_texts, revision.alignment);
    revision.summary = revision::revision_summary(revision.alignment);
    return revision;
}

RevisionOutcome apply_revised_script(ShowController& show, const ScriptRevision& revision)
{
    // Refused before the lock is taken, so a refusal changes nothing.
    if (!show.require("Update from revised script", LiveAction::edit_project))
        return RevisionOutcome::refused;
    {
        // The lock spans the stale check through the replace, so a translation worker cannot
        // change the slides between them.
        const Show::Guard guard(show.show().lock());
        const SlideRecords current = show.show().records();
        if (slide_texts(current) != revision.current_texts)
            return RevisionOutcome::stale;
        // The file as it was before the update stays among the backups, whatever is saved over it later.
        if (const auto& path = show.project_identity().current_project_path; path && std::filesystem::exists(*path))
            backup_existing_file(*path);
        // The snapshot is pushed before the replace, so one undo returns to the show as it was
        // before the update.
        show.save_state();
        const SlideRecords revised = revision::revise_slides(current, revision.new_texts, revision.alignment);
        const std::size_t old_index = show.current_index();
        // An index outside the show (an empty show) gives an empty id, so only the position
        // fallback can place the operator.
        const std::string current_id = old_index < current.size() ? current[old_index].id : std::string();
        const std::size_t new_index = place_after_update(revised, revision.alignment, current_id, old_index);
        show.show().replace(revised, static_cast<long long>(new_index));
        show.project_identity().original_text = revision.prepared_text;
        show.protected_terms()
            = std::set<std::string>(revision.protected_terms.begin(), revision.protected_terms.end());
    }
    // Marking, bumping and sending happen after the lock is released; safe_send_current logs an
    // output failure instead of failing the update.
    show.mark_unsaved();
    show.bump_state();
    show.safe_send_current();
    show_log()->info(
        "Updated the show from the revised script {}: {}", revision.document.filename().string(), revision.summary);
    return RevisionOutcome::applied;
}

std::filesystem::path write_revision_report(const ScriptRevision& revision, const std::filesystem::path& path)
{
    try {
        // Any failure of the atomic write surfaces as a ProjectError naming the path.
        write_file_atomically(path, revision::revision_csv(revision.rows));
    } catch (const std::exception& error) {
        throw ProjectError("Cannot write the revision report " + path.string() + ": " + error.what());
    }
    return path;
}

} // namespace vormelle
