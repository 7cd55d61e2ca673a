// Feeds arbitrary bytes to the import's normalisation and script preparation.

#include "core/script/script_import.h"
#include "core/text/text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    // Preparation runs on both the raw and the normalised text, so both paths are exercised.
    const std::string normalized = vormelle::normalize_import_text(raw);
    const vormelle::PreparedScript direct = vormelle::prepare_theatre_script_text(raw);
    const vormelle::PreparedScript prepared = vormelle::prepare_theatre_script_text(normalized);
    // Even from invalid bytes, the normalised text and both prepared texts must be valid UTF-8.
    if (!vormelle::text::is_valid_utf8(normalized) || !vormelle::text::is_valid_utf8(prepared.text)
        || !vormelle::text::is_valid_utf8(direct.text))
        std::abort();
    // Only the terms from the normalised preparation are checked: each must be non-empty, valid
    // UTF-8.
    for (const auto& term : prepared.protected_terms) {
        if (term.empty() || !vormelle::text::is_valid_utf8(term))
            std::abort();
    }
    return 0;
}
