// What the console, packets and preflight read about slides: flags, missing-translation and status counts, and
// one-line previews.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle {

std::vector<std::string> ShowController::get_slide_flags(std::optional<long long> idx) const
{
    const auto slide = m_show.record(idx);
    if (!slide)
        return {};
    std::vector<std::string> flags;
    const SlideType type = classify_slide_text(slide->text);
    if (type == SlideType::black)
        flags.emplace_back("BLACK");
    if (type == SlideType::comment || type == SlideType::didascalie || type == SlideType::sound)
        flags.emplace_back("COMMENT");
    if (slide->pinned)
        flags.emplace_back("PIN");
    if (slide_requires_translation(slide->text)) {
        flags.emplace_back(text::is_blank(slide->translation_1) ? "MISS1" : "T1");
        flags.emplace_back(text::is_blank(slide->translation_2) ? "MISS2" : "T2");
        if (slide->status_1 == TranslationStatus::to_review)
            flags.emplace_back("REVIEW1");
        if (slide->status_2 == TranslationStatus::to_review)
            flags.emplace_back("REVIEW2");
    }
    return flags;
}

std::pair<std::size_t, std::size_t> ShowController::missing_translation_counts() const
{
    std::pair<std::size_t, std::size_t> missing { 0, 0 };
    m_show.records().for_each([&missing](std::size_t, const SlideRecord& slide) {
        if (!slide_requires_translation(slide.text))
            return;
        if (text::is_blank(slide.translation_1))
            ++missing.first;
        if (text::is_blank(slide.translation_2))
            ++missing.second;
    });
    return missing;
}

std::map<std::string, std::map<std::string, std::size_t>> ShowController::translation_status_counts()
{
    // The console shows these on every repaint: count by enum, name the counts once.
    std::array<std::size_t, all_translation_statuses.size()> first {};
    std::array<std::size_t, all_translation_statuses.size()> second {};
    m_show.records().for_each([&first, &second](std::size_t, const SlideRecord& slide) {
        ++first[static_cast<std::size_t>(slide.status_1)];
        ++second[static_cast<std::size_t>(slide.status_2)];
    });
    std::map<std::string, std::size_t> named_first;
    std::map<std::string, std::size_t> named_second;
    for (const TranslationStatus status : all_translation_statuses) {
        named_first[std::string(to_string(status))] = first[static_cast<std::size_t>(status)];
        named_second[std::string(to_string(status))] = second[static_cast<std::size_t>(status)];
    }
    return { { "translation_1", std::move(named_first) }, { "translation_2", std::move(named_second) } };
}

std::string ShowController::translation_status_summary()
{
    auto counts = translation_status_counts();
    // "Missing" is the one count the editor's title and the diagnostics show too: slides that need a translation
    // and have none. A status of "empty" also sits on black and comment slides, and a blank translation may carry
    // another status.
    const auto [missing_1, missing_2] = missing_translation_counts();
    const auto part = [](const char* label, std::size_t missing, std::map<std::string, std::size_t>& language) {
        // "To review" appears only in a show updated from a revised script, where it is the count that matters.
        const std::size_t to_review = language["to_review"];
        return std::string(label) + " missing " + std::to_string(missing) + ", machine "
            + std::to_string(language["machine"]) + ", validated " + std::to_string(language["validated"]) + ", locked "
            + std::to_string(language["locked"]) + (to_review ? ", to review " + std::to_string(to_review) : "");
    };
    return part("T1", missing_1, counts["translation_1"]) + " | " + part("T2", missing_2, counts["translation_2"]);
}

std::string ShowController::slide_preview(long long idx, PreviewText which, std::size_t limit) const
{
    if (idx < 0)
        return {};
    const auto slide = m_show.record(idx);
    if (!slide)
        return {};
    if (is_black_slide(slide->text))
        return "[BLACK] BLACKOUT";
    std::string source = which == PreviewText::translation ? slide->translation_1 : slide->text;
    source = text::normalize_newlines(source);
    std::replace(source.begin(), source.end(), '\n', ' ');
    std::string preview = text::trim(source);
    if (which == PreviewText::translation && preview.empty())
        return "-";
    limit = std::max<std::size_t>(limit, 1);
    if (text::length(preview) > limit)
        preview = text::slice(preview, 0, limit - 1) + "\u2026";
    return preview;
}

} // namespace vormelle
