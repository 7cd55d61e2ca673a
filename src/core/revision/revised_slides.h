#pragma once

#include "core/revision/slide_alignment.h"
#include "core/slides/slide_record.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vormelle::revision {

// The show's slides as the revised script has them, carrying over what the alignment found:
// - kept and moved slides keep their id, translations, statuses, pin, size offset and comment, with the new text;
// - a changed slide keeps all of that too, but each translation it has becomes "to review";
// - a slide cut in two: the first piece keeps the old slide's id, pin, offset and comment, the old translations are
//   cut at the sentence or line end nearest to where the original was cut, and both pieces are "to review";
// - two slides merged: the first one's id, pin and offset, the translations and comments joined, "to review";
// - an added slide comes in empty, with a new id.
SlideRecords revise_slides(
    const SlideRecords& current, const std::vector<std::string>& new_texts, const SlideAlignment& alignment);

// A translation cut in two where a sentence or a line ends, the cut nearest to `fraction` of its length; all of it
// in the first part when it has no such place.
std::pair<std::string, std::string> cut_translation(std::string_view translation, double fraction);

} // namespace vormelle::revision
