/*
 * Supplies ShowController with a slide splitter that cuts text by the show's max length, max lines
 * and current split settings through smart_split.
 */
#include "show/split_engine_splitter.h"

#include "import/extract_subtitles.h"
#include "show/project_settings.h"

namespace vormelle {

SlideSplitter split_engine_splitter()
{
    return [](const std::string& text, const ShowSettings& settings) {
        return smart_split(text, settings.max_length, settings.split_max_lines, current_split_settings(settings));
    };
}

void attach_split_engine(ShowController& show) { show.set_slide_splitter(split_engine_splitter()); }

} // namespace vormelle
