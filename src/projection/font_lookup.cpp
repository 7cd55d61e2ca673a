/*
 * Maps a font family name to an installed file through fontconfig. A match is accepted only when
 * one of the matched font's family names equals the request, compared case-insensitively. The
 * request is trimmed before the comparison and the font's names are not. Otherwise DejaVu Sans is
 * looked up the same way, and when fontconfig does not find it either, a fixed path stands in.
 */
#include "projection/font_lookup.h"

#include "core/app/logging.h"
#include "core/text/text.h"

#include <filesystem>
#include <optional>

#include <fontconfig/fontconfig.h>

namespace vormelle::projection {

namespace {

    constexpr const char* kFallbackFamily = "DejaVu Sans";
    constexpr const char* kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    struct PatternDeleter {
        void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
    };
    using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

    // The file of `family` when fontconfig has a font whose family names include it.
    std::optional<ResolvedFont> installed_font(const std::string& family)
    {
        Pattern pattern(FcPatternCreate());
        if (!pattern)
            return std::nullopt;
        // Added as a value, not parsed as a font name, so ':' or '-' in a family name carry no meaning.
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Configuration rules and the default properties, such as weight and slant, are added
        // before matching.
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        // The match is freed by the deleter on every return path.
        Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
        if (!match)
            return std::nullopt;
        const std::string wanted = text::to_lower(text::trim(family));
        bool same_family = false;
        std::string found_family;
        FcChar8* value = nullptr;
        for (int index = 0; FcPatternGetString(match.get(), FC_FAMILY, index, &value) == FcResultMatch; ++index) {
            const std::string name(reinterpret_cast<const char*>(value));
            if (index == 0)
                found_family = name;
            if (text::to_lower(name) == wanted) {
                same_family = true;
                found_family = name;
            }
        }
        // value points into the match pattern's storage, and the return below copies it into a
        // std::string while the match still exists.
        if (!same_family || FcPatternGetString(match.get(), FC_FILE, 0, &value) != FcResultMatch)
            return std::nullopt;
        return ResolvedFont { reinterpret_cast<const char*>(value), found_family, false };
    }

} // namespace

ResolvedFont resolve_font_file(const std::string& family)
{
    // A blank name skips the lookup and goes straight to the fallback, yet the log line below
    // still reports it as not installed.
    if (!text::is_blank(family))
        if (auto font = installed_font(family))
            return *font;
    ResolvedFont fallback { kFallbackFile, kFallbackFamily, true };
    // The fallback is marked substituted whether its file came from fontconfig or from the fixed
    // path.
    if (auto font = installed_font(kFallbackFamily))
        fallback.file = font->file;
    module_log<"projection.rendering">()->info("Font '{}' is not installed; using {}", family, fallback.family);
    return fallback;
}

} // namespace vormelle::projection
