/*
 * Builds the ordered JSON project cache from a ProjectCacheInputs taken by value, so a caller can
 * move its copy in and build away from the live show. The snapshot is first turned into legacy
 * per-slide lists, and the snapshot itself is then emptied. Keys are written in a fixed order.
 * project_state is reserved early and filled last from the moved lists.
 */
#include "show/project_cache_inputs.h"

#include "show/project_settings.h"
#include <nlohmann/json.hpp>

namespace vormelle {

nlohmann::ordered_json build_project_cache(ProjectCacheInputs inputs)
{
    LegacyProjectLists lists = legacy_lists_from_snapshot(inputs.show);
    // Clears the snapshot once the lists have been taken from it; nothing below reads inputs.show
    // again.
    inputs.show = ShowSnapshot {};
    nlohmann::ordered_json cache = nlohmann::ordered_json::object();
    cache["schema"] = 2;
    cache["source_project_path"] = inputs.source_project_path;
    cache["project_id"] = inputs.project_id;
    cache["show_id"] = inputs.show_id;
    cache["current_index"] = lists.index;
    cache["projection_mode"] = inputs.settings.projection_mode;
    cache["project_state"] = nullptr; // keeps its place; filled last, when the lists are no longer needed
    cache["_project_file_metadata"] = std::move(inputs.file_metadata);
    cache["selected_lang"] = inputs.settings.selected_language;
    cache["secondary_lang"] = inputs.settings.secondary_language;
    cache["original_lang"] = inputs.settings.original_language;
    cache["translation_provider"] = inputs.settings.translation_provider;
    cache["translation_language_source"] = inputs.settings.translation_language_source;
    cache["translation_language_last_error"] = inputs.settings.translation_language_last_error;
    cache["translation_chars_sent_monthly"] = inputs.settings.translation_chars_sent_monthly;
    cache["protected_terms"] = inputs.protected_terms;
    // The list members are dereferenced, so legacy_lists_from_snapshot must set each of them.
    cache["slide_ids"] = *lists.slide_ids;
    cache["comments"] = *lists.comments;
    cache["pins"] = *lists.pins;
    cache["secondary_translations"] = *lists.secondary_translations;
    cache["translation_status_1"] = *lists.translation_status_1;
    cache["translation_status_2"] = *lists.translation_status_2;
    cache["slide_font_size_offsets"] = *lists.slide_font_size_offsets;
    cache["settings"] = show_settings_group(inputs.settings);
    cache["translation_cache"] = nlohmann::ordered_json(inputs.translation_cache);
    // Assigning to the existing key keeps project_state at its early position in the ordered map.
    // The lists are moved here, so every read of them above must come first.
    cache["project_state"] = project_state_from_legacy(std::move(lists)).to_dict();
    return cache;
}

} // namespace vormelle
