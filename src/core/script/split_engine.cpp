#include "core/script/split_engine.h"

#include "core/script/split_stages.h"
#include "core/text/text.h"

namespace vormelle {

std::vector<std::string> split_subtitles(std::string_view text, const SplitSettings& settings)
{
    using namespace split_stages;
    const std::string clean = text::sanitize_utf8(text);

    std::vector<Candidate> candidates;
    std::size_t source_line = 0;
    for (const auto& line : source_lines(clean)) {
        for (auto& candidate : line_candidates(line, settings, ++source_line))
            candidates.push_back(std::move(candidate));
    }
    std::vector<std::string> slides = pack_candidates(candidates, settings);
    if (settings.merge_orphans)
        slides = merge_orphans(slides, settings);
    slides = avoid_weak_connector_starts(slides, settings);
    return attach_ellipsis_slides(slides);
}

} // namespace vormelle
