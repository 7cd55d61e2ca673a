// Feeds arbitrary bytes to the slide-text rules (classification, marker normalisation, labels, ignorable text) and
// checks that normalising is idempotent and never changes the kind.

#include "core/slides/slide_model.h"
#include "core/text/ignorable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vormelle::SlideType type = vormelle::classify_slide_text(text);
    const std::string normalized = vormelle::normalize_script_marker_line(text);
    if (vormelle::normalize_script_marker_line(normalized) != normalized)
        std::abort();
    if (vormelle::classify_slide_text(normalized) != type)
        std::abort();
    static_cast<void>(vormelle::comment_label(text));
    static_cast<void>(vormelle::comment_projection_text(text));
    static_cast<void>(vormelle::strip_wrapping_emphasis(text));
    const bool requires_translation = vormelle::slide_requires_translation(text);
    if (requires_translation && (type != vormelle::SlideType::normal || vormelle::is_ignorable(text)))
        std::abort();
    return 0;
}
