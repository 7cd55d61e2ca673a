#pragma once

#include "core/script/script_import.h"
#include "show/show_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// A document's text prepared as a play and cut into slides with a show's split settings.
struct DocumentSlides {
    PreparedScript prepared;
    std::vector<std::string> slides;
};

// What an import makes of the raw text of a document (as read_text_document gives it), with `settings`' line
// length, line count, split profile and italic-direction rule: the one recipe of the import, the companion's
// import and a revised script.
DocumentSlides slides_of_document(std::string_view raw, const ShowSettings& settings);

} // namespace vormelle
