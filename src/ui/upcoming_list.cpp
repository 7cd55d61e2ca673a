/*
 * Builds the tagged text runs of the console's upcoming list from the show's slides after the
 * current one. Each slide's text is classified into a role that names its tag and the ShowSettings
 * switch that can hide it, and each shown slide gives a number run, a preview run, an optional
 * flags run and a newline run.
 */
#include "ui/upcoming_list.h"

#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "ui/console_text.h"

namespace vormelle::ui {

namespace {
    // The role decides the run's tag and which upcoming option hides it; nullptr means always shown.
    struct Role {
        const char* name;
        // Pointer to the bool member of ShowSettings that must be true for slides of this role to
        // be listed.
        bool ShowSettings::*shown;
    };

    // Maps the classified slide type to its tag suffix and hiding option; normal slides have no
    // option.
    Role role_of(std::string_view text)
    {
        switch (classify_slide_text(text)) {
        case SlideType::black:
            return { "black", &ShowSettings::upcoming_show_black };
        case SlideType::didascalie:
            return { "stage", &ShowSettings::upcoming_show_stage_directions };
        case SlideType::sound:
            return { "sound", &ShowSettings::upcoming_show_sound_cues };
        case SlideType::comment:
            return { "comment", &ShowSettings::upcoming_show_other_comments };
        case SlideType::normal:
            break;
        }
        return { "normal", nullptr };
    }

    // Preview length in characters as counted by text::length; longer previews are cut to 167 and
    // given "..." so they come to 170.
    constexpr std::size_t upcoming_preview_limit = 170;

    std::string cue_preview(std::string_view text)
    {
        std::string preview = comment_projection_text(text);
        // For example a 200-character comment keeps its first 167 characters plus "...".
        if (text::length(preview) > upcoming_preview_limit)
            preview = text::slice(preview, 0, upcoming_preview_limit - 3) + "...";
        return preview;
    }
} // namespace

std::vector<UpcomingRun> upcoming_runs(const ShowController& controller, std::size_t current)
{
    std::vector<UpcomingRun> runs;
    // The records are read once into a local list, so the loop works on one consistent view of the
    // slides.
    const SlideRecords slides = controller.show().records();
    if (slides.empty())
        return runs;
    const ShowSettings& settings = controller.settings();
    // An upcoming count of 0 or below still lists one slide.
    const auto wanted = static_cast<std::size_t>(std::max(settings.upcoming_count, 1));
    std::size_t shown = 0;
    // Hidden slides do not count toward `wanted`, so the scan goes on past them until enough
    // slides are listed or the show ends.
    for (std::size_t index = current + 1; index < slides.size() && shown < wanted; ++index) {
        const std::string& text = slides[index].text;
        const Role role = role_of(text);
        if (role.shown && !(settings.*role.shown))
            continue;
        runs.push_back({ std::to_string(index + 1) + ". ", "up_idx" });
        std::string preview;
        // Blackouts get a fixed label, normal slides the controller's original-text preview, and
        // cues their projected comment text.
        if (std::string_view(role.name) == "black")
            preview = "[BLACK] BLACKOUT";
        else if (std::string_view(role.name) == "normal")
            preview = controller.slide_preview(
                static_cast<long long>(index), PreviewText::original, upcoming_preview_limit);
        else
            preview = cue_preview(text);
        // The tag is "up_" plus the role name, for example "up_stage" for a stage direction.
        runs.push_back({ preview, std::string("up_") + role.name });
        const auto flags
            = display_flags(controller.get_slide_flags(static_cast<long long>(index)), FlagView::main_window);
        if (!flags.empty())
            runs.push_back({ " [" + text::join(flags, " ") + "]", "up_flags" });
        runs.push_back({ "\n", "up_normal" });
        ++shown;
    }
    // Reached both when current is the last slide and when every later slide is hidden.
    if (shown == 0)
        runs.push_back({ "End of project", "up_flags" });
    return runs;
}

} // namespace vormelle::ui
