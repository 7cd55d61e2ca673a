// The "settings" group of a project: written and read by the generic loops over the settings' field table; this
// file adds only the rules between fields (the split settings, the projection mode).
#include "show/project_settings.h"

#include "core/records/field_json.h"
#include "show/show_settings_fields.h"

namespace vormelle {

namespace {

    // The split settings: the stored map when there is one, else the older flat keys (already read into
    // `settings` by their rows), then bounded as the controller bounds them.
    void read_split_settings(const nlohmann::json& group, ShowSettings& settings)
    {
        SplitSettings split;
        const auto& stored = project_values::member(group, "split_settings");
        if (stored.is_object() && !stored.empty()) {
            split = SplitSettings::from_dict(stored, settings.max_length);
        } else {
            SplitSettingsOverrides overrides;
            overrides.target_chars_per_slide = settings.split_target_chars;
            overrides.soft_min_chars_per_slide = settings.split_soft_min_chars;
            overrides.merge_orphans = settings.split_merge_orphans;
            overrides.preserve_dialogue_lines = settings.split_preserve_dialogue;
            split = SplitSettings::for_profile(settings.split_profile, settings.max_length, settings.split_max_lines)
                        .with_overrides(overrides);
        }
        store_split_settings(settings, split);
    }

    // A known mode is taken; an unknown one (or show_translation alone, as older files store it) becomes
    // "translation" or "original" by show_translation, already read by its row.
    void read_projection_mode(const nlohmann::json& group, ShowSettings& settings)
    {
        const auto mode = group.find("projection_mode");
        if (mode != group.end() && mode->is_string() && is_projection_mode(mode->get<std::string>()))
            settings.projection_mode = mode->get<std::string>();
        else if (group.contains("show_translation") || mode != group.end())
            settings.projection_mode = settings.show_translation ? "translation" : "original";
    }

} // namespace

nlohmann::ordered_json stored_split_settings(const ShowSettings& settings)
{
    return current_split_settings(settings).to_dict();
}

nlohmann::ordered_json show_settings_group(const ShowSettings& settings)
{
    return records::write_fields(show_settings_fields::table, settings);
}

void read_show_settings_group(const nlohmann::json& group, ShowSettings& settings)
{
    records::read_fields(show_settings_fields::table, group, settings);
    read_split_settings(group, settings);
    read_projection_mode(group, settings);
    normalize_show_settings(settings);
}

} // namespace vormelle
