// Feeds arbitrary bytes to the split engine; the first four bytes choose the settings, so that narrow, wide and
// odd records are all tried.

#include "core/script/split_engine.h"
#include "core/text/text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vormelle::SplitSettings settings;
    if (size >= 4) {
        static constexpr std::string_view profiles[]
            = { "theatre_dialogue", "balanced", "dense_compact", vormelle::kVerseProfile, "other" };
        // Picks one of five profiles, the last unknown to the engine, and numbers from -4 to 59
        // and -1 to 6, so that zero and negative values reach for_profile too.
        settings = vormelle::SplitSettings::for_profile(profiles[data[0] % 5], data[1] % 64 - 4, data[2] % 8 - 1);
        // Byte 1 feeds both the number above (its low six bits) and orphan_min_words (its top two
        // bits, 0 to 3), while the soft minimum runs from -5 to 34.
        settings = settings.with_overrides({ .soft_min_chars_per_slide = data[3] % 40 - 5,
            .preserve_dialogue_lines = (data[3] & 0x40) != 0,
            .split_before_max = (data[3] & 0x80) != 0,
            .punctuation_priority = (data[0] & 0x10) != 0,
            .merge_orphans = (data[0] & 0x20) != 0,
            .orphan_min_words = data[1] / 64 });
        if (data[0] & 0x40)
            settings = settings.with_overrides({ .target_chars_per_slide = data[2] - 20 });
        // Inputs shorter than four bytes keep the default settings and are split whole.
        data += 4;
        size -= 4;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& slide : vormelle::split_subtitles(text, settings)) {
        // Each slide must be non-empty, already trimmed and valid UTF-8.
        if (slide.empty() || slide != vormelle::text::trim(slide) || !vormelle::text::is_valid_utf8(slide))
            std::abort();
    }
    return 0;
}
