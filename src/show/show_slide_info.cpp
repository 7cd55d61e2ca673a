// What the console, packets and preflight read about slides: flags, missing-translation and status counts, and
// one-line previews.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle {

std::vector<std::string> ShowController::get_slide_flags(std::optional<long long> idx) const
{
    const auto index = slide_at(idx);
    if (!index)
        return {};
    const std::string& text = m_subtitles[*index];
    std::vector<std::string> flags;
    const SlideType type = classify_slide_text(text);
    if (type == SlideType::black)
        flags.emplace_back("BLACK");
    if (type == SlideType::comment || type == SlideType::didascalie || type == SlideType::sound)
        flags.emplace_back("COMMENT");
    if (is_pinned(static_cast<long long>(*index)))
        flags.emplace_back("PIN");
    if (slide_requires_translation(text)) {
        const long long at = static_cast<long long>(*index);
        flags.emplace_back(text::is_blank(m_translations.get_translation(at)) ? "MISS1" : "T1");
        flags.emplace_back(text::is_blank(m_translations.get_secondary_translation(at)) ? "MISS2" : "T2");
    }
    return flags;
}

std::pair<std::size_t, std::size_t> ShowController::missing_translation_counts() const
{
    const Guard guard = lock_slides();
    const TranslationStore::Lists first = m_translations.translation_list();
    const TranslationStore::Lists second = m_translations.secondary_translation_list();
    std::pair<std::size_t, std::size_t> missing { 0, 0 };
    m_subtitles.for_each([&](std::size_t index, const std::string& text) {
        if (!slide_requires_translation(text))
            return;
        if (index >= first.size() || text::is_blank(first[index]))
            ++missing.first;
        if (index >= second.size() || text::is_blank(second[index]))
            ++missing.second;
    });
    return missing;
}

std::map<std::string, std::map<std::string, std::size_t>> ShowController::translation_status_counts()
{
    const Guard guard = lock_slides();
    ensure_lengths();
    std::map<std::string, std::map<std::string, std::size_t>> counts;
    const auto count_list = [](const SharedList<TranslationStatus>& list) {
        std::map<std::string, std::size_t> result;
        for (const TranslationStatus status : all_translation_statuses)
            result[std::string(to_string(status))] = 0;
        list.for_each([&result](std::size_t, TranslationStatus status) { ++result[std::string(to_string(status))]; });
        return result;
    };
    counts["translation_1"] = count_list(m_status_1);
    counts["translation_2"] = count_list(m_status_2);
    return counts;
}

std::string ShowController::translation_status_summary()
{
    auto counts = translation_status_counts();
    const auto part = [](const char* label, std::map<std::string, std::size_t>& language) {
        return std::string(label) + " missing " + std::to_string(language["empty"]) + ", machine "
            + std::to_string(language["machine"]) + ", validated " + std::to_string(language["validated"]) + ", locked "
            + std::to_string(language["locked"]);
    };
    return part("T1", counts["translation_1"]) + " | " + part("T2", counts["translation_2"]);
}

std::string ShowController::slide_preview(long long idx, PreviewText which, std::size_t limit) const
{
    if (idx < 0 || static_cast<unsigned long long>(idx) >= m_subtitles.size())
        return {};
    const std::string& original = m_subtitles[static_cast<std::size_t>(idx)];
    if (is_black_slide(original))
        return "[BLACK] BLACKOUT";
    std::string source = which == PreviewText::translation ? m_translations.get_translation(idx) : original;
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
