#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turns the raw text of a play into the line conventions the split engine and the slide classification read:
// "Name: text" for spoken lines, "# LABEL: body" for cues and notes, "#BLACK" for black slides, blank lines as
// paragraph breaks. Pure functions; every length is counted in code points and any byte string is accepted
// (ill-formed UTF-8 is read as U+FFFD).
namespace vormelle {

struct PreparedScript {
    std::string text;
    // Character names machine translation must leave unchanged: longest first, ties in the order of their
    // lower-case forms.
    std::vector<std::string> protected_terms;
};

// Line ends, NFC, typographic quotes and dashes (also when misdecoded as Windows-1252), no-break spaces and the
// spacing around ? ! : ; , . — ellipses are left as they are and written "...".
std::string normalize_import_text(std::string_view raw);

// Recognises speakers, bracketed cues, production notes and separators, and collects the character names.
PreparedScript prepare_theatre_script_text(std::string_view text);

// The line trimmed, without the emphasis markers (*, **, ***, _, __) that wrap it or words inside it; a bullet
// "* item" keeps its star.
std::string strip_rich_markup(std::string_view line);

// Words rejoined with single spaces, each hyphen-separated part capitalised: "JEAN-PIERRE DE LA TOUR" gives
// "Jean-Pierre De La Tour".
std::string title_name(std::string_view text);

} // namespace vormelle
