/*
 * Gathers the project diagnostics: a census that counts slides by classification and by flag, and
 * the label and value rows built from the controller's settings and state, that census and a
 * language diagnostic. The scale factors go through to_chars, so their decimal point does not
 * follow the locale. The controller is taken non-const because the row builder calls its query
 * methods.
 */
#include "ui/project_diagnostics.h"

#include "show/show_controller.h"
#include "ui/console_text.h"
#include "ui/diagnostic_report.h"

#include <charconv>

namespace vormelle::ui {

namespace {
    std::string yes_no(bool value) { return value ? "yes" : "no"; }

    // Independent of the locale the toolkit installs, which may write a decimal comma.
    std::string two_decimals(double value)
    {
        char buffer[64];
        // Fixed notation with two decimals, so 1.5 gives "1.50".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
        // The buffer carries no terminator; result.ptr marks the end of what was written.
        return std::string(buffer, result.ptr);
    }
} // namespace

std::size_t SlideCensus::normal_projected() const
{
    // Comments already include stage directions and sound cues, so nothing is subtracted twice.
    const std::size_t other = black + comments;
    // Guarded so an unsigned difference never wraps; example: 10 slides, 3 black and 2 comments
    // give 5.
    return slides > other ? slides - other : 0;
}

SlideCensus slide_census(const SlideRecords& slides)
{
    SlideCensus census;
    // The total is taken from the size, so normal slides reach the rows only through
    // normal_projected.
    census.slides = slides.size();
    slides.for_each([&census](std::size_t, const SlideRecord& slide) {
        // Each slide falls in exactly one case; stage directions and sound cues are counted again
        // under comments.
        switch (classify_slide_text(slide.text)) {
        case SlideType::black:
            ++census.black;
            break;
        case SlideType::didascalie:
            ++census.stage_directions;
            ++census.comments;
            break;
        case SlideType::sound:
            ++census.sound_cues;
            ++census.comments;
            break;
        case SlideType::comment:
            ++census.comments;
            break;
        case SlideType::normal:
            break;
        }
        // Flags are counted apart from the type: a pinned black slide counts in both black and
        // pins.
        census.pins += slide.pinned ? 1 : 0;
        census.with_font_offset += slide.font_offset != 0 ? 1 : 0;
        // The two translations' review statuses are counted separately and shown as "first /
        // second".
        census.to_review_1 += slide.status_1 == TranslationStatus::to_review ? 1 : 0;
        census.to_review_2 += slide.status_2 == TranslationStatus::to_review ? 1 : 0;
    });
    return census;
}

DiagnosticRows project_diagnostic_rows(ShowController& c, const LanguageDiagnostic& language)
{
    const ShowSettings& settings = c.settings();
    const SlideCensus census = slide_census(c.show().records());
    const auto [missing_1, missing_2] = c.missing_translation_counts();
    // Without a saved path the row says "Unsaved project"; with one it shows only the file name.
    const auto& path = c.project_identity().current_project_path;
    // The order of this list is the order of the window's rows.
    return {
        { "Project", path ? path->filename().string() : "Unsaved project" },
        { "Unsaved changes", yes_no(c.is_unsaved()) },
        { "Slides", std::to_string(census.slides) },
        { "Normal projected slides", std::to_string(census.normal_projected()) },
        { "BLACK slides", std::to_string(census.black) },
        { "Comments", std::to_string(census.comments) },
        { "Didascalies / transitions / silences", std::to_string(census.stage_directions) },
        { "Sound cues", std::to_string(census.sound_cues) },
        { "Pins", std::to_string(census.pins) },
        { "Missing translation 1", std::to_string(missing_1) },
        { "Missing translation 2", std::to_string(missing_2) },
        { "Translations to review", std::to_string(census.to_review_1) + " / " + std::to_string(census.to_review_2) },
        { "Projection mode", projection_mode_label(settings.projection_mode) },
        { "Scale X / Y", two_decimals(settings.look.font.scale_x) + " / " + two_decimals(settings.look.font.scale_y) },
        { "Language gap", std::to_string(settings.look.layout.language_gap_px) + "px" },
        { "Text margin", std::to_string(settings.look.layout.text_margin_px) + "px" },
        { "Frame visible", yes_no(settings.look.show_frame) },
        { "Live Lock", c.is_live_locked() ? "locked" : "edit mode" },
        { "Output state", c.get_output_state() },
        { "Global font size", std::to_string(settings.look.font.effective_size) },
        { "Current effective font size", std::to_string(c.get_effective_font_size()) },
        { "Slides with font offset", std::to_string(census.with_font_offset) },
        { "Translation provider", language.provider },
        { "Available languages", std::to_string(language.available_language_count) },
        { "Language source", language.source },
        { "Chars sent this month", std::to_string(language.chars_sent_this_month) },
    };
}

} // namespace vormelle::ui
