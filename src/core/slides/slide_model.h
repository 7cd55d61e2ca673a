#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Slides, their kinds and the text conventions that mark black slides, operator notes, stage directions and sound
// cues. A slide's kind is never stored: it is derived from the original text each time, so these functions sit on
// every hot path (upcoming list, packets, preflight) and are written to avoid allocating for ordinary dialogue.
namespace vormelle {

enum class SlideType { normal, black, comment, sound, didascalie };

std::string_view to_string(SlideType type);
std::optional<SlideType> slide_type_from_string(std::string_view value);

// `to_review`: a translation kept from before its slide's text was revised, to be read again before it is trusted.
enum class TranslationStatus { empty, machine, edited, validated, locked, to_review };

inline constexpr std::array<TranslationStatus, 6> all_translation_statuses { TranslationStatus::empty,
    TranslationStatus::machine, TranslationStatus::edited, TranslationStatus::validated, TranslationStatus::locked,
    TranslationStatus::to_review };

std::string_view to_string(TranslationStatus status);
// Exactly one of the stored values; anything else (including case variants) is no status.
std::optional<TranslationStatus> translation_status_from_string(std::string_view value);
bool is_valid_translation_status(std::string_view value);

// Texts that mark a black slide, compared with the normalised text in lower case. The last is "…" in UTF-8 read
// as Windows-1252, as it arrives from documents converted with the wrong code page.
inline constexpr std::array<std::string_view, 12> black_markers { "", "#", "\u2026", "...", "///", "#noir", "# noir",
    "#black", "# black", "[noir]", "[black]", "\u00e2\u20ac\u00a6" };
inline constexpr std::array<std::string_view, 3> stage_direction_labels { "SILENCE", "DIDASCALIE", "TRANSITION" };
inline constexpr std::array<std::string_view, 2> sound_cue_labels { "SON", "SOUND" };

// A new random slide id: a version-4 UUID as 32 lower-case hexadecimal digits, from the system's secure source.
std::string new_slide_id();
// Seconds since the Unix epoch, with sub-second precision.
double seconds_since_epoch();

// What the program knows of a slide besides its texts and marks. Never stored: a project file holds the slide's
// lists, and this is rebuilt when they are read.
struct SlideMetadata {
    // The slide's position in the parallel lists it was made from (slide_from_legacy).
    std::optional<std::size_t> legacy_index;

    bool operator==(const SlideMetadata&) const = default;
};

struct Slide {
    std::string id = new_slide_id();
    std::string original;
    std::string translation_1;
    std::string translation_2;
    SlideType type = SlideType::normal;
    bool pinned = false;
    std::string comment;
    bool visible_in_live = true;
    TranslationStatus status_translation_1 = TranslationStatus::empty;
    TranslationStatus status_translation_2 = TranslationStatus::empty;
    int slide_font_size_offset = 0;
    SlideMetadata metadata;
    double created_at = seconds_since_epoch();
    double updated_at = created_at;

    // A dialogue slide whose translation is blank.
    bool missing_translation_1() const;
    bool missing_translation_2() const;
};

// Trims, then peels matching "***", "**", "*" or "_" pairs off both ends for as long as one applies:
// "**[SON]**" gives "[SON]"; "**" stays as it is.
std::string strip_wrapping_emphasis(std::string_view text);

// A bracketed cue on one line becomes the internal "#" syntax ("[Son  lointain] Orage" gives
// "# SON LOINTAIN: Orage"); any other text is returned trimmed, emphasis included.
std::string normalize_script_marker_line(std::string_view text);

// The upper-case label of a "#" line, without a trailing cue number ("# Son 3b: orage" gives "SON").
std::string comment_label(std::string_view text);

// True when `label` is `base` or begins with `base` and a blank ("SON LOINTAIN" matches "SON"; "SONORE" does not).
bool label_matches(std::string_view label, std::string_view base);

SlideType classify_slide_text(std::string_view text);

bool is_black_slide(std::string_view text);
// Operator notes, stage directions and sound cues: everything with a "#" label that is not black.
bool is_comment_slide(std::string_view text);
bool is_stage_direction_slide(std::string_view text);
bool is_sound_cue_slide(std::string_view text);

// What the projection shows for a cue slide: "# Son: pluie" gives "[Son] pluie".
std::string comment_projection_text(std::string_view text);

// False for black slides, cues and notes, and texts that need no translation at all.
bool slide_requires_translation(std::string_view text);

// The show controller's parallel lists, each optional after the originals. A list that is absent or too short
// reads as empty text, zero or false at that index.
struct LegacySlideLists {
    const std::vector<std::string>* originals = nullptr;
    const std::vector<std::string>* translations = nullptr;
    const std::vector<std::string>* secondary_translations = nullptr;
    const std::vector<std::string>* comments = nullptr;
    const std::set<int>* pins = nullptr;
    const std::vector<std::string>* ids = nullptr;
    const std::vector<std::string>* status_1 = nullptr;
    const std::vector<std::string>* status_2 = nullptr;
    const std::vector<int>* font_offsets = nullptr;
};

// A stored font offset as an integer: whole numbers as they are, other numbers truncated, integer text parsed;
// anything else (absent, not a number, out of the integer range) reads as 0.
int font_offset_from_value(const nlohmann::json& value);

Slide slide_from_legacy(std::size_t index, const LegacySlideLists& lists);
std::vector<Slide> slides_from_legacy(const LegacySlideLists& lists);

struct LegacyTextLists {
    std::vector<std::string> originals;
    std::vector<std::string> translations_1;
    std::vector<std::string> translations_2;
    std::vector<std::string> comments;
    // Ascending.
    std::vector<int> pinned_indexes;
};

LegacyTextLists legacy_from_slides(const std::vector<Slide>& slides);
std::vector<std::string> slide_ids_from_slides(const std::vector<Slide>& slides);
std::pair<std::vector<std::string>, std::vector<std::string>> translation_statuses_from_slides(
    const std::vector<Slide>& slides);
std::vector<int> font_offsets_from_slides(const std::vector<Slide>& slides);

} // namespace vormelle
