/*
 * Normalises the raw text, prepares it as a theatre script with italic lines read by the split
 * settings, then splits the prepared text by the show's length and line limits.
 */
#include "show/document_slides.h"

#include "import/extract_subtitles.h"
#include "show/project_settings.h"

namespace vormelle {

DocumentSlides slides_of_document(std::string_view raw, const ShowSettings& settings)
{
    const SplitSettings split = current_split_settings(settings);
    DocumentSlides result;
    result.prepared = prepare_theatre_script_text(normalize_import_text(raw),
        split.italic_lines_are_stage_directions ? ItalicLines::stage_directions : ItalicLines::text);
    result.slides = smart_split(result.prepared.text, settings.max_length, settings.split_max_lines, split);
    return result;
}

} // namespace vormelle
