/*
 * Picks the split settings for split_subtitles: given settings win, and only without them do the
 * line length and count matter.
 */
#include "import/extract_subtitles.h"

#include "core/script/split_engine.h"

namespace vormelle {

std::vector<std::string> smart_split(
    std::string_view text, int max_chars_per_line, int max_lines, const std::optional<SplitSettings>& settings)
{
    if (settings)
        return split_subtitles(text, *settings);
    return split_subtitles(text, SplitSettings::for_profile(kDefaultSplitProfile, max_chars_per_line, max_lines));
}

} // namespace vormelle
