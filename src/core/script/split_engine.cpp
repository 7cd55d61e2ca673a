#include "core/script/split_engine.h"

#include "core/script/split_stages.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <optional>

namespace vormelle {

namespace {

    bool fits_one_line(std::string_view line, const SplitSettings& settings)
    {
        return static_cast<long long>(text::length(line)) <= std::max(1, settings.max_chars_per_line);
    }

    // The verse profile: every prepared line is a verse line. A line that fits one projected line is kept whole
    // and shares its slide with the next line of the same speech when that one fits too; a speaker line opens a
    // new speech, a cue stands alone, and a paragraph break ends the speech. A line too long for one projected
    // line has a slide of its own, and only a line too long for a slide (prose) is cut as the other profiles cut
    // it.
    std::vector<std::string> split_verse(std::string_view clean, const SplitSettings& settings)
    {
        static const UnicodeRegex paragraph_break("\\n\\s*\\n");
        const bool pairs = settings.max_lines >= 2;
        std::vector<std::string> slides;
        // The line waiting for a partner; a plain string and a flag rather than an optional, which GCC's
        // optimiser reads as possibly uninitialised once this is inlined.
        std::string waiting;
        bool is_waiting = false;
        const auto flush = [&] {
            if (is_waiting)
                slides.push_back(std::move(waiting));
            waiting.clear();
            is_waiting = false;
        };
        std::size_t source_line = 0;
        for (const auto& paragraph : paragraph_break.split(text::trim(clean))) {
            for (const auto& line : split_stages::source_lines(paragraph)) {
                ++source_line;
                if (is_comment_or_cue(line) || !fits_one_line(line, settings)) {
                    flush();
                    // A verse line that fills the slide stays whole; only a longer one (prose) is cut.
                    if (!is_comment_or_cue(line) && text::length(line) <= std::size_t(settings.max_total_chars())) {
                        slides.push_back(line);
                        continue;
                    }
                    for (auto& candidate : split_stages::line_candidates(line, settings, source_line))
                        slides.push_back(std::move(candidate.text));
                    continue;
                }
                if (is_waiting && pairs && !is_dialogue_line(line)) {
                    slides.push_back(waiting + "\n" + line);
                    waiting.clear();
                    is_waiting = false;
                    continue;
                }
                flush();
                waiting = line;
                is_waiting = true;
            }
            flush();
        }
        return slides;
    }

} // namespace

std::vector<std::string> split_subtitles(std::string_view text, const SplitSettings& settings)
{
    using namespace split_stages;
    const std::string clean = text::sanitize_utf8(text);
    if (settings.profile == kVerseProfile)
        return split_verse(clean, settings);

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
