#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one line of a play can be, read from the line alone: a speaker heading or prefix, an act or scene heading,
// a cast list's heading or entry, a direction in brackets or parentheses, an operator's cue or note. Script
// preparation weighs these against the layout of the whole document; they are kept apart so that each rule can be
// read and checked on its own. Pure functions over trimmed, markup-free lines unless said otherwise.
namespace vormelle::script_lines {

// The label that files a stage direction among the cues.
inline constexpr std::string_view kStageDirectionLabel = "DIDASCALIE";

// The raw line (markers kept) is wrapped whole in one italic marker ("*text*", "_text_") or in the bold-italic
// one ("***text***"), as the document readers write a line whose every run is italic. A line with italic runs and
// plain ones between them ("*Enter* Romeo *slowly*") is not.
bool is_wholly_italic(std::string_view raw_line);

std::string collapse_white_space(std::string_view text);

// "[LABEL] body": the label with its white space collapsed, and the trimmed body (may be empty).
struct StructuredTag {
    std::string label;
    std::string body;
};
std::optional<StructuredTag> parse_structured_tag(std::string_view line);

// "NAME: body" or "- NAME: body" with a name in capitals (no act or scene word in it): the name as a title and
// the trimmed body (may be empty).
struct SpeakerPrefix {
    std::string name;
    std::string body;
};
std::optional<SpeakerPrefix> split_speaker_prefix(std::string_view line);

// An operator's note: "# …", a rule of hyphens, a bullet, a "- " line that is not a speaker, "DO NOT CUT…" and
// the production's own prefixes ("LIGHTING:", "SOUND:" …).
bool is_meta_line(std::string_view line);

// A name in capitals alone on a line ("HAMLET", "FIRST LORD"): up to four words, no digit, no closing mark.
bool looks_like_speaker_cue(std::string_view line);

// "Name." alone on a line: one to three capitalised words ending with a full stop, not a never-a-name word.
std::optional<std::string> standalone_name_candidate(std::string_view line);

// A line that holds nothing but a name as published plays print a speaker heading: one to three words, each
// beginning with a capital ("Rosalinde", "CLAUDIUS", "Zweiter Bote"), optionally followed by "." or ":". The name
// is returned without that mark. Stop words, never-a-name words, direction words and Roman numerals ("II.") are
// not names.
std::optional<std::string> heading_name_candidate(std::string_view line);

// An act or scene heading: "ACT I", "SCENE II. A room in the castle.", "Erste Szene", "ERSTER AUFZUG",
// "Acte II, scène 3", "Scene One". The numeral must end the line or be followed by punctuation, so prose that
// begins with the word ("Act one more time") is not taken.
bool is_structure_heading(std::string_view line);

// The heading of a list of the play's characters.
bool is_cast_heading(std::string_view line);

// The names (upper-cased) a cast-list line gives: the text before its description ("Claudius, King of Denmark",
// "Curio - gentlemen", "Sir Toby (uncle)"), cut at "/" where several roles share one line.
std::vector<std::string> cast_names(std::string_view line);

// A line wholly in parentheses, as plain-text editions print stage directions: "(Exit.)", "(Beiseit.)". The words
// inside, or nothing when the line is not one.
std::optional<std::string> parenthesised_direction(std::string_view line);

bool ends_with_closing_punctuation(std::string_view line);

// A bracketed label with nothing after it: a cue or direction that holds no words of the speech.
bool bracketed_alone(std::string_view line);

// "# LABEL: body", or "# LABEL" without a body; brackets around the label are dropped.
std::string comment_slide(std::string_view label, std::string_view body);

// A bracketed label an edition prints before a speech ("To PORTIA", "Aside", "kneeling"), as opposed to an
// operator's cue label.
bool is_direction_before_speech(std::string_view label);

// A line in capitals made only of words that name a part of a play or show, never a speaker ("EPILOGUE",
// "PROLOGUE", "INTERVAL", "END").
bool is_section_title(std::string_view line);

// A black-slide label: "NOIR", "BLACK", "BLACKOUT" in any case.
bool is_black_tag(std::string_view label);

// A line a pending speaker may take: not one that opens a new stretch of the play ("Scene …", "Act …").
bool takes_pending_speaker(std::string_view line);

// "Name: text" with a capitalised name, as slides show a speaker's label.
bool looks_like_label(std::string_view line);

// A word of two or more capitals ("ARIEL", "DUKE ORSINO"), as English editions print the characters a direction
// names, or a first or last word that marks an entrance or exit ("Exit", "Zweiter Totengräber ab.").
bool names_in_capitals(std::string_view line);

} // namespace vormelle::script_lines
