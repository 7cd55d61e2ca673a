// Feeds arbitrary bytes to the text project readers (recognition, grouped text, flat pair text, plain text) and
// writes what they read in both text formats.

#include "core/project/project_error.h"
#include "core/project/project_io.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace vormelle::project_format;
    try {
        vormelle::parse_project_text("fuzz.txt", text);
    } catch (const vormelle::ProjectError&) {
    }
    const auto grouped = parse_grouped_text(text);
    parse_flat_pair_text(text);
    parse_plain_text(text);
    parse_grouped_text(format_grouped_text(grouped.originals, grouped.translations, {}));
    parse_flat_pair_text(format_flat_pair_text(grouped.originals, grouped.translations, "src", "trg"));
    return 0;
}
