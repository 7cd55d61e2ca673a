/*
 * Maps projection mode names to which of a slide's three texts they show and back, and builds the
 * projected text for a mode from the three texts; unknown names fall back to "original"
 * throughout.
 */
#include "output/projection_modes.h"

#include "core/text/text.h"

#include <vector>

namespace vormelle {

namespace {

    constexpr std::string_view kLanguageSeparator = "\n\n";

    // Empty texts are left out before joining, so no blank line is doubled: "A", "", "C" gives
    // "A\n\nC".
    std::string join_non_empty(std::initializer_list<const std::string*> texts)
    {
        std::vector<std::string> shown;
        for (const std::string* text : texts)
            if (!text->empty())
                shown.push_back(*text);
        return text::join(shown, kLanguageSeparator);
    }

} // namespace

bool is_projection_mode(std::string_view mode)
{
    for (const auto& entry : PROJECTION_MODES)
        if (entry.name == mode)
            return true;
    return false;
}

ProjectionComponents components_for_mode(std::string_view mode)
{
    for (const auto& entry : PROJECTION_MODES)
        if (entry.name == mode)
            return entry.components;
    return PROJECTION_MODES.front().components;
}

std::string mode_from_components(bool original, bool primary, bool secondary)
{
    const ProjectionComponents wanted { original, primary, secondary };
    for (const auto& entry : PROJECTION_MODES)
        if (entry.components == wanted)
            return std::string(entry.name);
    // The table covers every triple except the all-false one, so this line is reached only for
    // that triple.
    return std::string(PROJECTION_MODES.front().name);
}

std::string compose_projection_text(
    std::string_view mode, std::string_view original, std::string_view translated, std::string_view secondary)
{
    const std::string first = text::trim(original);
    const std::string second = text::trim(translated);
    const std::string third = text::trim(secondary);
    // A mode that shows one translation falls back to the original when that translation is empty
    // after trimming.
    if (mode == "translation")
        return second.empty() ? first : second;
    if (mode == "secondary")
        return third.empty() ? first : third;
    if (mode == "original_translation")
        return join_non_empty({ &first, &second });
    if (mode == "original_secondary")
        return join_non_empty({ &first, &third });
    if (mode == "translation_secondary") {
        const std::string joined = join_non_empty({ &second, &third });
        // When both translations are empty the original is shown, even though this mode does not
        // include it.
        return joined.empty() ? first : joined;
    }
    if (mode == "original_translation_secondary")
        return join_non_empty({ &first, &second, &third });
    // An unknown mode name also projects the original alone.
    return first;
}

} // namespace vormelle
