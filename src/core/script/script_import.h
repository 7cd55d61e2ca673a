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

// What a line set wholly in italics stands for. Most editions set their stage directions that way; a script that
// uses italics for something else (songs, quotations) keeps them as text.
enum class ItalicLines { stage_directions, text };

// Recognises speakers, bracketed cues, production notes and separators, and collects the character names.
// With `ItalicLines::stage_directions`, a line wrapped whole in italic markers becomes a stage-direction cue
// "# DIDASCALIE: text"; an italic run inside a line stays part of it.
PreparedScript prepare_theatre_script_text(
    std::string_view text, ItalicLines italic_lines = ItalicLines::stage_directions);

// The line trimmed, without the emphasis markers (*, **, ***, _, __) that wrap it or words inside it. Every run of
// stars that touches text on either side is a marker, wherever it falls in a word, so no reader's star survives;
// a star with white space (or the line's edge) on both sides, as in a bullet "* item" or "2 * 3", and a star
// between two digits ("2*3") are typed characters and stay.
std::string strip_rich_markup(std::string_view line);

// Words rejoined with single spaces, each hyphen-separated part capitalised: "JEAN-PIERRE DE LA TOUR" gives
// "Jean-Pierre De La Tour".
std::string title_name(std::string_view text);

} // namespace vormelle
