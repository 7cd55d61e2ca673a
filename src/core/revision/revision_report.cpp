/*
 * Reports an alignment three ways: as rows pairing each new slide with the old slides it came
 * from, as a one-line count of each fate, and as CSV text built from those rows. revision_rows
 * slots removed old slides in among the new slides by old position. All slide numbers in rows and
 * CSV are 1-based.
 */
#include "core/revision/revision_report.h"

#include "core/text/csv.h"

namespace vormelle::revision {

std::string_view to_string(SlideFate fate)
{
    switch (fate) {
    case SlideFate::kept:
        return "kept";
    case SlideFate::moved:
        return "moved";
    case SlideFate::changed:
        return "changed";
    case SlideFate::split:
        return "split";
    case SlideFate::merged:
        return "merged";
    case SlideFate::added:
        return "added";
    }
    // Reached only for a value outside the listed enumerators.
    return "added";
}

std::vector<RevisionRow> revision_rows(const std::vector<std::string>& old_texts,
    const std::vector<std::string>& new_texts, const SlideAlignment& alignment)
{
    std::vector<RevisionRow> rows;
    rows.reserve(new_texts.size() + alignment.removed_slides.size());
    // removed_slides is walked once, front to back, so each removed slide is listed exactly once.
    auto removed = alignment.removed_slides.begin();
    // A removed slide is listed before the first new slide that came from a later old slide.
    const auto flush_removed_before = [&](std::size_t old_index) {
        while (removed != alignment.removed_slides.end() && *removed < old_index) {
            // A removed slide has a 1-based old number, no new number and no new text.
            rows.push_back({ "removed", { *removed + 1 }, std::nullopt, old_texts[*removed], {} });
            ++removed;
        }
    };
    for (std::size_t n = 0; n < new_texts.size(); ++n) {
        const auto& source = alignment.new_slides.at(n);
        RevisionRow row { std::string(to_string(source.fate)), {}, n + 1, {}, new_texts[n] };
        // A moved slide's old position is out of sequence, so it does not trigger listing removed
        // slides.
        if (source.fate != SlideFate::moved && !source.old_slides.empty()) {
            flush_removed_before(source.old_slides.front());
        }
        for (const auto old : source.old_slides) {
            row.old_numbers.push_back(old + 1);
            // Several old slides (a merge) give their texts joined by newlines.
            row.old_text += (row.old_text.empty() ? "" : "\n") + old_texts[old];
        }
        rows.push_back(std::move(row));
    }
    // Passing the old slide count lists every removed slide not placed yet.
    flush_removed_before(old_texts.size());
    return rows;
}

std::string revision_summary(const SlideAlignment& alignment)
{
    std::string summary;
    for (const auto fate : { SlideFate::kept, SlideFate::changed, SlideFate::moved, SlideFate::split, SlideFate::merged,
             SlideFate::added }) {
        std::string name(to_string(fate));
        if (summary.empty()) {
            // Only the first name is capitalised, e.g. "Kept 3, changed 1, moved 0, split 0,
            // merged 0, added 2, removed 1".
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
        }
        summary += (summary.empty() ? "" : ", ") + name + " " + std::to_string(alignment.count(fate));
    }
    return summary + ", removed " + std::to_string(alignment.removed_slides.size());
}

std::string revision_csv(const std::vector<RevisionRow>& rows)
{
    std::string out = csv::format_record({ "change", "old_slide", "new_slide", "old_text", "new_text" });
    for (const auto& row : rows) {
        std::string old_numbers;
        for (const auto number : row.old_numbers) {
            // Several old numbers are joined with '+', e.g. "2+3" for a merge. A removed row
            // leaves the new_slide cell empty.
            old_numbers += (old_numbers.empty() ? "" : "+") + std::to_string(number);
        }
        out += csv::format_record({ row.change, old_numbers, row.new_number ? std::to_string(*row.new_number) : "",
            row.old_text, row.new_text });
    }
    return out;
}

} // namespace vormelle::revision
