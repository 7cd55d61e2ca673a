/*
 * Checks the text import functions, mostly through value-parameterised tables.
 * normalize_import_text handles characters and spacing, strip_rich_markup removes emphasis
 * markers, and title_name recases names. prepare_theatre_script_text turns a play into "Speaker:
 * words" lines, "# LABEL: body" cues, "# DIDASCALIE: " directions and "# NOTE: " lines, and
 * returns the names and standalone words it found as protected terms. PrepareTheatreScript cases
 * feed raw text, while PrepareImportedLines cases first pass it through normalize_import_text, so
 * normalisation rules apply only in the second family. Separate tests build long scripts to check
 * rules that depend on the whole layout, and feed ill-formed UTF-8.
 */
#include "core/script/script_import.h"
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    // The input and expected output of a single-text case, shared by the NormalizeImportText and
    // StripRichMarkup suites.
    struct TextCase {
        const char* input;
        const char* expected;
    };

    // Prints the input in quotes so gtest names a failing parameter by its text rather than by a
    // dump of the struct's bytes.
    std::ostream& operator<<(std::ostream& out, const TextCase& entry) { return out << '"' << entry.input << '"'; }

    // Each INSTANTIATE_TEST_SUITE_P below adds a named group of cases, and CleansTheText runs once
    // per case.
    class NormalizeImportText : public ::testing::TestWithParam<TextCase> { };

    TEST_P(NormalizeImportText, CleansTheText)
    {
        EXPECT_EQ(normalize_import_text(GetParam().input), GetParam().expected);
    }

    // CR and CRLF become LF, and a letter followed by a combining accent becomes the composed
    // letter. Curly quotes, guillemets and apostrophes become ASCII quotes, keeping their inner
    // spaces; the ellipsis character becomes three dots and en or em dashes become hyphens. Blanks
    // before "!" or a single "." are removed, other blank runs collapse to one space, and a space
    // is added after a comma, a colon (even in "10:30") and a "?" followed by another mark. A line
    // break before a comma is joined and the ends are trimmed, while a typed "..." and blank lines
    // stay.
    INSTANTIATE_TEST_SUITE_P(Rules, NormalizeImportText,
        ::testing::Values(TextCase { "a\r\nb\rc", "a\nb\nc" }, TextCase { "e\u0301te", "\u00e9te" },
            TextCase { "Bonjour !", "Bonjour!" }, TextCase { "\u00ab Oui \u00bb", "\" Oui \"" },
            TextCase { "\u201cOui\u201d", "\"Oui\"" }, TextCase { "l\u2019homme \u2018ici\u2019", "l'homme 'ici'" },
            TextCase { "Hmm\u2026", "Hmm..." }, TextCase { "Et... puis", "Et... puis" },
            TextCase { "Et\u2026 puis", "Et... puis" }, TextCase { "Attends...quoi", "Attends...quoi" },
            TextCase { "a \u00e2\u20ac\u201d b", "a - b" }, TextCase { "a \u00e2\u20ac\u201c b", "a - b" },
            TextCase { "\u00e2\u20ac\u0153Oui\u00e2\u20ac\u009d", "\"Oui\"" },
            TextCase { "\u00c2\u00abOui\u00c2\u00bb", "\"Oui\"" },
            TextCase { "l\u00e2\u20ac\u2122homme \u00e2\u20ac\u02dcx", "l'homme 'x" },
            TextCase { "a \u2013 b \u2014 c", "a - b - c" }, TextCase { "Oui\u00a0!", "Oui!" },
            TextCase { "a  \t  b\t\tc", "a b c" }, TextCase { "a,b", "a, b" }, TextCase { "10:30", "10: 30" },
            TextCase { "Quoi?!", "Quoi? !" }, TextCase { "Quoi?!x", "Quoi? !x" },
            TextCase { "Bonjour\n, toi", "Bonjour, toi" }, TextCase { "a . b", "a. b" },
            TextCase { "Quoi ...?", "Quoi ...?" }, TextCase { "....", "...." }, TextCase { "  \n texte \n  ", "texte" },
            TextCase { "", "" }, TextCase { "Un\n\n\nDeux", "Un\n\n\nDeux" }));

    // Emphasis that closes on a punctuation mark stays on it; emphasis that opens after one gets its space.
    INSTANTIATE_TEST_SUITE_P(EmphasisAfterMarks, NormalizeImportText,
        ::testing::Values(TextCase { "**MARIE:** Bonjour.", "**MARIE:** Bonjour." },
            TextCase { "**MARIE:**Bonjour.", "**MARIE: **Bonjour." }, TextCase { "*Il sort.*", "*Il sort.*" },
            TextCase { "*Quoi?*!", "*Quoi?* !" }, TextCase { "Il dit:*non*", "Il dit: *non*" },
            TextCase { "*Fin...*", "*Fin...*" }));

    // Same case shape as NormalizeImportText, with each case run through strip_rich_markup alone.
    class StripRichMarkup : public ::testing::TestWithParam<TextCase> { };

    TEST_P(StripRichMarkup, RemovesEmphasis) { EXPECT_EQ(strip_rich_markup(GetParam().input), GetParam().expected); }

    // Markers are removed only as matching pairs around text, at word edges or inside a word, so
    // "ren*d*ait" and "**Bonj**our" join up, nested and triple markers go together, and "**
    // **MARIE** **" loses both layers. A star with blanks around it, one between digits, the
    // underscore in snake_case and a lone "**" stay. A trailing unpaired star after text, as in
    // "a*" and "Il sort.*", is dropped, and the result is trimmed.
    INSTANTIATE_TEST_SUITE_P(Rules, StripRichMarkup,
        ::testing::Values(TextCase { "**MARIE**", "MARIE" }, TextCase { "say **this** now", "say this now" },
            TextCase { "* item", "* item" }, TextCase { "***bold***", "bold" }, TextCase { "_x_", "x" },
            TextCase { "__init__", "init" }, TextCase { "snake_case", "snake_case" },
            TextCase { "  *emphasis* inside ", "emphasis inside" }, TextCase { "** **MARIE** **", "MARIE" },
            TextCase { "*__word__*", "word" }, TextCase { "a * b", "a * b" }, TextCase { "2*3", "2*3" },
            TextCase { "ren*d*ait", "rendait" }, TextCase { "**Bonj**our", "Bonjour" },
            TextCase { "Il sort.*", "Il sort." }, TextCase { "MARIE: ** Bonjour", "MARIE: ** Bonjour" },
            TextCase { "**", "**" }, TextCase { "a*", "a" }));

    TEST(TitleName, CapitalisesEveryHyphenatedPart)
    {
        EXPECT_EQ(title_name("JEAN-PIERRE DE LA TOUR"), "Jean-Pierre De La Tour");
        // Blank runs, tabs included, collapse to one space and the ends are trimmed before
        // capitalising.
        EXPECT_EQ(title_name("  marie \t curie "), "Marie Curie");
        EXPECT_EQ(title_name("\u00c9LODIE"), "\u00c9lodie");
        // An apostrophe does not start a new part, so only the first letter of O'NEIL stays a
        // capital.
        EXPECT_EQ(title_name("O'NEIL"), "O'neil");
        EXPECT_EQ(title_name(""), "");
    }

    struct PrepareCase {
        const char* name;
        const char* input;
        const char* expected;
        // Compared as an ordered list. Every list in this file orders the terms longest first and
        // puts equal lengths in byte order, for example "ZWEITER BOTE" before "Zweiter Bote" and
        // "Alex" before "Anne".
        std::vector<std::string> terms;
    };

    // Prints only the case name, so failures read as the name of the rule under test.
    std::ostream& operator<<(std::ostream& out, const PrepareCase& entry) { return out << entry.name; }

    class PrepareTheatreScript : public ::testing::TestWithParam<PrepareCase> { };

    TEST_P(PrepareTheatreScript, RewritesTheScript)
    {
        // Called on raw text with the default italic handling, so these cases see no
        // normalisation.
        const PreparedScript prepared = prepare_theatre_script_text(GetParam().input);
        EXPECT_EQ(prepared.text, GetParam().expected);
        // A correct set of terms in another order still fails here.
        EXPECT_EQ(prepared.protected_terms, GetParam().terms);
    }

    // A capitals name and a colon, with or without a leading dash or a number, becomes the
    // title-case name plus ": ". A capitals cue alone on its line waits and prefixes the next line
    // of words, passing over scene or entry lines; at the end of the text, or as an empty prefix,
    // it is written as the bare name. ACT and SCENE cues become headings, while LIGHTS and a
    // prefix with stop words stay text. Mixed case, a full stop, five words or a digit keep a lone
    // line from being a cue. A tag clears a waiting speaker, yet the name stays a term.
    INSTANTIATE_TEST_SUITE_P(Speakers, PrepareTheatreScript,
        ::testing::Values(PrepareCase { "prefix", "MARIE: Bonjour", "Marie: Bonjour", { "Marie" } },
            PrepareCase { "dash_prefix", "- MARIE: Oui.", "Marie: Oui.", { "Marie" } },
            PrepareCase { "prefix_with_digit", "GUARD 2: Halt", "Guard 2: Halt", { "Guard 2" } },
            PrepareCase { "cue_then_line", "MARIE\nBonjour.", "Marie: Bonjour.", { "Marie" } },
            PrepareCase {
                "label_survives_blank", "JEAN-PIERRE:\n\nBonjour.", "\nJean-Pierre: Bonjour.", { "Jean-Pierre" } },
            PrepareCase { "emphasised_cue", "**MARIE**\nBonjour", "Marie: Bonjour", { "Marie" } },
            PrepareCase { "two_word_cue", "LA REINE\nSilence!", "La Reine: Silence!", { "La Reine" } },
            PrepareCase { "scene_line_keeps_speaker_pending", "MARIE\nScene two begins\nBonjour.",
                "Scene two begins\nMarie: Bonjour.", { "Marie" } },
            PrepareCase { "entry_line_keeps_speaker_pending", "MARIE\nEntry of the king\nBonjour.",
                "Entry of the king\nMarie: Bonjour.", { "Marie" } },
            PrepareCase { "pending_speaker_at_end", "Bonjour\nMARIE", "Bonjour\nMarie", { "Marie" } },
            PrepareCase { "empty_prefix_at_end", "MARIE:", "Marie", { "Marie" } },
            PrepareCase { "scene_is_a_heading_cue", "SCENE 2", "# SCENE 2", {} },
            PrepareCase { "act_is_a_heading_cue", "ACT ONE", "# ACT ONE", {} },
            PrepareCase { "lights_is_no_speaker", "LIGHTS\nThe stage brightens", "LIGHTS\nThe stage brightens", {} },
            PrepareCase { "stop_word_in_prefix", "THE END: curtain", "THE END: curtain", {} },
            PrepareCase { "mixed_case_is_no_prefix", "Marie: Bonjour", "Marie: Bonjour", {} },
            PrepareCase { "cue_ending_with_stop_is_no_cue", "MARIE.\nBonjour", "MARIE.\nBonjour", {} },
            PrepareCase { "five_runs_is_no_cue", "A B C D E\nBonjour", "A B C D E\nBonjour", {} },
            PrepareCase { "digit_is_no_cue", "GUARD 2\nHalt", "GUARD 2\nHalt", {} },
            PrepareCase {
                "tag_clears_pending_speaker", "MARIE\n[SON] Orage\nBonjour", "# SON: Orage\nBonjour", { "Marie" } },
            PrepareCase { "terms_longest_first_then_lower_case", "ANNE: a\nALEX: b\nJEAN-PIERRE: c\nLUC: d",
                "Anne: a\nAlex: b\nJean-Pierre: c\nLuc: d", { "Jean-Pierre", "Alex", "Anne", "Luc" } }));

    // [NOIR] or [blackout], in any case and spacing, becomes #BLACK and drops the rest of its
    // line. Other bracketed labels become "# LABEL: body", with inner blanks collapsed and
    // trailing ones trimmed, and they keep labelling each following line until a blank line. A
    // line of hyphens becomes a blank line. Bullet and dash lines, a mixed-case "Lighting: warm"
    // prefix and lines about cutting get "# NOTE: " in front of the whole line. A line already
    // opening with # passes unchanged but ends a waiting speaker, whose name still counts as a
    // term.
    INSTANTIATE_TEST_SUITE_P(CuesAndNotes, PrepareTheatreScript,
        ::testing::Values(PrepareCase { "black_tag", "[NOIR]", "#BLACK", {} },
            PrepareCase { "black_tag_any_case", "[ blackout ] now", "#BLACK", {} },
            PrepareCase { "tag_with_body", "[SON] Orage", "# SON: Orage", {} },
            PrepareCase { "tag_label_spacing", "[Son   lointain]   Orage ", "# Son lointain: Orage", {} },
            PrepareCase { "tag_applies_until_blank", "[DIDASCALIE]\nElle sort.\nIl reste.\n\nFin",
                "# DIDASCALIE: Elle sort.\n# DIDASCALIE: Il reste.\n\nFin", {} },
            PrepareCase { "hyphens_give_blank", "Un\n---\nDeux", "Un\n\nDeux", {} },
            PrepareCase { "bullet_note", "* check the props", "# NOTE: * check the props", {} },
            PrepareCase { "dash_note", "- Bonjour.", "# NOTE: - Bonjour.", {} },
            PrepareCase { "structured_prefix_note", "Lighting: warm", "# NOTE: Lighting: warm", {} },
            PrepareCase { "do_not_cut_note", "do not cut this", "# NOTE: do not cut this", {} },
            PrepareCase { "cut_candidate_note", "CUT CANDIDATE: page 4", "# NOTE: CUT CANDIDATE: page 4", {} },
            PrepareCase { "hash_line_kept", "#  already a cue", "#  already a cue", {} },
            PrepareCase { "meta_clears_speaker", "MARIE\n# pause\nBonjour", "# pause\nBonjour", { "Marie" } },
            PrepareCase { "emphasis_removed", "say **this** now", "say this now", {} },
            PrepareCase { "blank_lines_kept", "Un\n\n\nDeux", "Un\n\n\nDeux", {} }));

    // A bracketed cue without a body used to vanish when nothing followed it before a blank line, another
    // cue, a note or a speaker: it is now written out as "# LABEL" where it stood.
    INSTANTIATE_TEST_SUITE_P(BareCuesAreKept, PrepareTheatreScript,
        ::testing::Values(PrepareCase { "alone", "[SON]", "# SON", {} },
            PrepareCase { "before_speaker", "[Enter Romeo and Juliet]\nROMEO: Hello",
                "# DIDASCALIE: Enter Romeo and Juliet\nRomeo: Hello", { "Romeo" } },
            PrepareCase { "before_blank", "[SON]\n\nThunder", "# SON\n\nThunder", {} },
            PrepareCase { "before_tag", "[A]\n[B] body", "# A\n# B: body", {} },
            PrepareCase { "before_bare_tag", "[A]\n[B]", "# A\n# B", {} },
            PrepareCase { "before_black", "[A]\n[NOIR]", "# A\n#BLACK", {} },
            PrepareCase { "before_meta", "[A]\n# note", "# A\n# note", {} },
            PrepareCase { "before_speaker_cue", "[A]\nMARIE\nHi", "# A\nMarie: Hi", { "Marie" } },
            PrepareCase { "used_tag_not_repeated", "[SON]\nThunder\n\nRain", "# SON: Thunder\n\nRain", {} },
            PrepareCase { "used_tag_at_end", "[SON]\nThunder", "# SON: Thunder", {} }));

    // Names come from lines holding only a name of up to three words, hyphens and apostrophes
    // allowed, closed by a full stop or "!". Such a name becomes a term when it stands alone twice
    // or appears once more as a whole word; a match inside a longer word does not count, and
    // "Velvet" is expected never to qualify. The text stays as written, except where both
    // standalone lines are followed by words, which turns them into speaker lines.
    INSTANTIATE_TEST_SUITE_P(StandaloneNames, PrepareTheatreScript,
        ::testing::Values(
            PrepareCase { "name_and_word", "Hamlet.\nTo be, says Hamlet", "Hamlet.\nTo be, says Hamlet", { "Hamlet" } },
            // A name is a speaker heading when it stands alone before words on two lines; alone twice but with
            // words after it only once, it stays as it was written.
            PrepareCase {
                "name_before_words_on_two_lines", "Horatio.\nx\nHoratio.\ny", "Horatio: x\nHoratio: y", { "Horatio" } },
            PrepareCase { "name_before_words_once", "Horatio.\nx\nHoratio.", "Horatio.\nx\nHoratio.", { "Horatio" } },
            PrepareCase { "never_a_name", "Velvet.\nVelvet.", "Velvet.\nVelvet.", {} },
            PrepareCase { "name_once", "Horatio.\nAnother line", "Horatio.\nAnother line", {} },
            PrepareCase { "inside_a_word_does_not_count", "Hamlet.\nHamletine", "Hamlet.\nHamletine", {} },
            PrepareCase { "three_words", "Jean-Pierre Le Grand.\nJean-Pierre Le Grand!",
                "Jean-Pierre Le Grand.\nJean-Pierre Le Grand!", { "Jean-Pierre Le Grand" } },
            PrepareCase { "names_sharing_a_first_word", "Jean Paul.\nJean.\nWhen Jean Paul went",
                "Jean Paul.\nJean.\nWhen Jean Paul went", { "Jean Paul", "Jean" } },
            PrepareCase {
                "apostrophe_name", "D'Artagnan.\nSays D'Artagnan", "D'Artagnan.\nSays D'Artagnan", { "D'Artagnan" } },
            PrepareCase { "four_words_is_no_name", "Aa Bb Cc Dd.\nAa Bb Cc Dd", "Aa Bb Cc Dd.\nAa Bb Cc Dd", {} }));

    // Lines as the document readers give them from real plays, normalised and prepared as the import does.
    struct ImportedLinesCase {
        const char* name;
        const char* input;
        const char* expected;
        std::vector<std::string> terms;
        // Under stage_directions, a line set wholly in italics becomes a direction. The last two
        // RealScripts cases use ItalicLines::text, under which such lines keep their words and can
        // still serve as speaker headings.
        ItalicLines italic_lines = ItalicLines::stage_directions;
    };

    std::ostream& operator<<(std::ostream& out, const ImportedLinesCase& entry) { return out << entry.name; }

    class PrepareImportedLines : public ::testing::TestWithParam<ImportedLinesCase> { };

    TEST_P(PrepareImportedLines, ProjectsOnlyTheWords)
    {
        // Normalisation runs first, so for example "**MARIE:**Bonjour." reaches the preparer as
        // "**MARIE: **Bonjour." and still yields "Marie: Bonjour.".
        const PreparedScript prepared
            = prepare_theatre_script_text(normalize_import_text(GetParam().input), GetParam().italic_lines);
        EXPECT_EQ(prepared.text, GetParam().expected);
        EXPECT_EQ(prepared.protected_terms, GetParam().terms);
    }

    // Emphasis around a label is removed whether the colon sits inside or outside it and whether
    // the words share the line. A bracket opening a speech becomes its own direction line, while
    // the heading's name waits for the words after it. A name alone becomes a heading when the
    // text repeats it that way, in capitals with a full stop, in bold or in title case with a
    // colon; a title-case name seen alone only once stays text. Replies, direction words and
    // numerals met standalone join the terms without heading the next line.
    INSTANTIATE_TEST_SUITE_P(RealScripts, PrepareImportedLines,
        ::testing::Values(
            // Emphasis around a speaker label, colon included or not, label alone or with the words.
            ImportedLinesCase { "bold_label_with_colon", "**MARIE:** Bonjour.", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "italic_label_with_colon", "*MARIE:* Bonjour.", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase {
                "bold_italic_label_with_colon", "***MARIE:*** Bonjour.", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "bold_label_colon_outside", "**MARIE**: Bonjour.", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "label_and_words_bold", "**MARIE: Bonjour.**", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "bold_label_without_space", "**MARIE:**Bonjour.", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "bold_label_alone", "**MARIE:**\nBonjour.", "Marie: Bonjour.", { "Marie" } },
            // A bracketed direction opening a speech under a heading.
            ImportedLinesCase { "direction_under_heading", "ANTONIO\n[To PORTIA] I hold the world but as the world",
                "# DIDASCALIE: To PORTIA\nAntonio: I hold the world but as the world", { "Antonio" } },
            ImportedLinesCase { "direction_under_label", "ANTONIO:\n[Aside] Not I.",
                "# DIDASCALIE: Aside\nAntonio: Not I.", { "Antonio" } },
            ImportedLinesCase { "cue_with_body_without_heading", "[SON] Thunder", "# SON: Thunder", {} },
            ImportedLinesCase { "bracket_alone", "[Exit]", "# DIDASCALIE: Exit", {} },
            ImportedLinesCase { "sound_cue_under_heading_stays_a_cue", "MARIE\n[Son lointain] Orage\nBonjour.",
                "# Son lointain: Orage\nBonjour.", { "Marie" } },
            ImportedLinesCase { "capital_label_under_heading_stays_a_cue", "MARIE\n[LX 4] fade\nBonjour.",
                "# LX 4: fade\nBonjour.", { "Marie" } },
            // Speaker headings as published plays print them.
            ImportedLinesCase { "bold_title_case_heading",
                "**Rosalinde**\nLaissez-moi donc parler.\n**Orlando**\nEt vous le savez bien?\n**Rosalinde**\nOui."
                "\n**Orlando**\nBien.",
                "Rosalinde: Laissez-moi donc parler.\nOrlando: Et vous le savez bien?\nRosalinde: Oui.\nOrlando: Bien.",
                { "Rosalinde", "Orlando" } },
            ImportedLinesCase { "capitals_with_full_stop",
                "ZWEITER BOTE.\nHerr, der Feind!\nCLAUDIUS.\nWo?\nZWEITER BOTE.\nAm Tor.\nCLAUDIUS.\nGeht.",
                "Zweiter Bote: Herr, der Feind!\nClaudius: Wo?\nZweiter Bote: Am Tor.\nClaudius: Geht.",
                { "ZWEITER BOTE", "Zweiter Bote", "CLAUDIUS", "Claudius" } },
            ImportedLinesCase { "title_case_with_colon", "Marie:\nBonjour.\nMarie:\nAu revoir.",
                "Marie: Bonjour.\nMarie: Au revoir.", { "Marie" } },
            ImportedLinesCase { "unused_heading_is_kept_as_written",
                "MARIE: Tu viens?\nMerci.\nJEAN: Oui.\nMARIE: Encore?\nMerci.\n[SON] Pluie",
                "Marie: Tu viens?\nMerci.\nJean: Oui.\nMarie: Encore?\nMerci.\n# SON: Pluie",
                { "Marie", "Merci", "Jean" } },
            ImportedLinesCase { "heading_once_is_text", "Rosalinde\nLaissez-moi donc parler.",
                "Rosalinde\nLaissez-moi donc parler.", {} },
            ImportedLinesCase { "reply_under_a_heading_is_words",
                "DORINE.\nNon.\nORGON.\nNon.\nDORINE.\nSi.\nORGON.\nBon.",
                "Dorine: Non.\nOrgon: Non.\nDorine: Si.\nOrgon: Bon.",
                { "DORINE", "Dorine", "ORGON", "Orgon", "Non" } },
            ImportedLinesCase {
                "never_a_name_is_no_heading", "Yes.\nIt is.\nYes.\nIt was.", "Yes.\nIt is.\nYes.\nIt was.", {} },
            ImportedLinesCase { "direction_word_is_no_heading", "Exit.\nA storm.\nExit.\nRain.",
                "Exit.\nA storm.\nExit.\nRain.", { "Exit" } },
            ImportedLinesCase {
                "roman_numeral_is_no_heading", "II.\nDawn.\nII.\nDusk.", "II.\nDawn.\nII.\nDusk.", { "II" } },
            // No marker a reader wrote reaches a slide; typed stars stay.
            ImportedLinesCase { "italic_letter_inside_a_word", "Il me ren*d*ait fou.", "Il me rendait fou.", {} },
            ImportedLinesCase { "bold_run_ending_mid_word", "**Bonj**our, toi.", "Bonjour, toi.", {} },
            // An italic sentence after a sentence of the line is a direction inside it; italics inside a sentence stay
            // words.
            ImportedLinesCase {
                "italic_after_full_stop", "Elle entre. *Il sort.*", "Elle entre.\n# DIDASCALIE: Il sort.", {} },
            ImportedLinesCase { "italic_words_inside_a_sentence", "Elle *ne* sort *pas.*", "Elle ne sort pas.", {} },
            ImportedLinesCase { "run_with_blank_inside_markers", "Hello* world *again", "Hello world again", {} },
            ImportedLinesCase { "typed_stars_stay", "2*3 and 4 * 5", "2*3 and 4 * 5", {} },
            // Lines set wholly in italics are stage directions; italics inside a line are not.
            ImportedLinesCase { "italic_line_is_a_direction", "*Enter two servants, armed*",
                "# DIDASCALIE: Enter two servants, armed", {} },
            ImportedLinesCase { "italic_direction_keeps_the_speaker", "ROMEO\n*He draws*\nHave at thee!",
                "# DIDASCALIE: He draws\nRomeo: Have at thee!", { "Romeo" } },
            ImportedLinesCase {
                "italic_run_inside_a_line", "ROMEO: *Soft*, what light!", "Romeo: Soft, what light!", { "Romeo" } },
            ImportedLinesCase { "italic_runs_around_plain_text", "*Enter* Romeo *slowly*", "Enter Romeo slowly", {} },
            ImportedLinesCase {
                "italic_speaker_line_stays_spoken", "*MARIE: Bonjour.*", "Marie: Bonjour.", { "Marie" } },
            ImportedLinesCase { "italic_line_under_a_tag", "[SON]\n*Thunder*", "# SON: Thunder", {} },
            ImportedLinesCase { "italic_lines_as_text", "*Exit*\n*Exit*", "Exit\nExit", {}, ItalicLines::text },
            ImportedLinesCase { "italic_name_heading_when_italics_are_text", "*Rosalinde*\nOui.\n*Rosalinde*\nNon.",
                "Rosalinde: Oui.\nRosalinde: Non.", { "Rosalinde" }, ItalicLines::text }));

    // The structure of a play, one table per kind of fault seen in real editions, each with prose that merely
    // looks like the rule.
    INSTANTIATE_TEST_SUITE_P(DirectionsNeverTakeTheSpeech, PrepareImportedLines,
        ::testing::Values(
            ImportedLinesCase { "direction_then_unlabelled_speech", "[She opens the letter]\nWhat have we here?",
                "# DIDASCALIE: She opens the letter\nWhat have we here?", {} },
            ImportedLinesCase { "direction_between_heading_and_speech",
                "MARIA\n[She opens the letter]\nWhat have we here?",
                "# DIDASCALIE: She opens the letter\nMaria: What have we here?", { "Maria" } },
            ImportedLinesCase { "direction_inside_a_speech",
                "VIOLA: I'll do my best\nTo woo your lady:\n[Aside]\nyet, a barful strife!\nWhoe'er I woo.",
                "Viola: I'll do my best\nTo woo your lady:\n# DIDASCALIE: Aside\nyet, a barful strife!\nWhoe'er I woo.",
                { "Viola" } },
            ImportedLinesCase { "direction_with_words_inside_a_speech", "[Aside] yet, a barful strife!",
                "# DIDASCALIE: Aside\nyet, a barful strife!", {} },
            ImportedLinesCase { "long_direction_leaves_the_speech",
                "[He crosses to the window, looks at the rain a long time, then turns back]\nSo it ends.\nGo.",
                "# DIDASCALIE: He crosses to the window, looks at the rain a long time, then turns back\nSo it ends."
                "\nGo.",
                {} },
            ImportedLinesCase { "parenthesised_direction_keeps_the_speaker", "BERNARDO\n(Tritt auf.)\nWer da!",
                "# DIDASCALIE: Tritt auf.\nBernardo: Wer da!", { "Bernardo" } },
            ImportedLinesCase { "parenthesised_line_alone", "(Helsing\u00f6r. Eine Terrasse.)",
                "# DIDASCALIE: Helsing\u00f6r. Eine Terrasse.", {} },
            ImportedLinesCase { "bracket_closes_on_its_mark", "(Aside.) ", "# DIDASCALIE: Aside.", {} },
            // An operator's cue in capitals still labels the lines under it.
            ImportedLinesCase {
                "capital_cue_still_takes_lines", "[SON]\nThunder\nRain", "# SON: Thunder\n# SON: Rain", {} },
            ImportedLinesCase {
                "words_in_parentheses_inside_a_line", "I said (quietly) no.", "I said (quietly) no.", {} },
            ImportedLinesCase { "line_opening_with_parentheses", "(Not now) but soon.", "(Not now) but soon.", {} }));

    // Italic lines are read by their place. Several italic lines opening a speech under a waiting
    // heading, or sitting inside a speech with more of its words after them, lose their markers
    // and stay speech, and the speaker is written once, on the first of them. A single italic line
    // among words, or italic lines followed by the next speaker, become one "# DIDASCALIE: " line
    // each.
    INSTANTIATE_TEST_SUITE_P(ItalicSpeechIsProjected, PrepareImportedLines,
        ::testing::Values(
            ImportedLinesCase { "italic_song_is_the_whole_speech",
                "FESTE\n*O mistress mine, where are you roaming?*\n*O, stay and hear;*\nVIOLA\nWell sung.",
                "Feste: O mistress mine, where are you roaming?\nO, stay and hear;\nViola: Well sung.",
                { "Feste", "Viola" } },
            ImportedLinesCase { "italic_letter_inside_a_speech",
                "MALVOLIO\nHere is a letter.\n*Jove knows I love:*\n*But who?*\nWhat follows?",
                "Malvolio: Here is a letter.\nJove knows I love:\nBut who?\nWhat follows?", { "Malvolio" } },
            // Directions stay directions: one italic line among the words, or several between two speeches.
            ImportedLinesCase { "one_italic_line_among_words", "ROMEO\nStay.\n*He draws*\nHave at thee!",
                "Romeo: Stay.\n# DIDASCALIE: He draws\nHave at thee!", { "Romeo" } },
            ImportedLinesCase { "italic_lines_before_a_labelled_speech",
                "MARIA: Ay, sir.\n*Exit*\n*Enter TOBY*\nTOBY: O knight",
                "Maria: Ay, sir.\n# DIDASCALIE: Exit\n# DIDASCALIE: Enter TOBY\nToby: O knight", { "Maria", "Toby" } },
            ImportedLinesCase { "italic_lines_between_speeches", "ROMEO\nStay.\n*Exit*\n*Enter JULIET*\nJULIET\nRomeo?",
                "Romeo: Stay.\n# DIDASCALIE: Exit\n# DIDASCALIE: Enter JULIET\nJuliet: Romeo?",
                { "Juliet", "Romeo" } }));

    INSTANTIATE_TEST_SUITE_P(ActAndSceneHeadings, PrepareImportedLines,
        ::testing::Values(ImportedLinesCase { "heading_before_directions_and_speaker",
                              "Scene One\n*A garden*\nNURSE\nCome, sir, come.",
                              "# Scene One\n# DIDASCALIE: A garden\nNurse: Come, sir, come.", { "Nurse" } },
            ImportedLinesCase { "german_ordinals", "ERSTER AUFZUG\n\nErste Szene\n\nZweite Szene. Ein Zimmer.",
                "# ERSTER AUFZUG\n\n# Erste Szene\n\n# Zweite Szene. Ein Zimmer.", {} },
            ImportedLinesCase { "french_act_and_scene", "Acte II, sc\u00e8ne 3", "# Acte II, sc\u00e8ne 3", {} },
            ImportedLinesCase {
                "scene_with_place", "SCENE II. A room in the castle.", "# SCENE II. A room in the castle.", {} },
            // Words right under a heading open a paragraph of their own, so the heading cue cannot take them.
            ImportedLinesCase { "heading_is_never_a_speaker", "Erste Szene\nWer da?\nErste Szene\nIch.",
                "# Erste Szene\n\nWer da?\n# Erste Szene\n\nIch.", {} },
            ImportedLinesCase { "heading_ends_a_waiting_speaker", "ACT I\nHAMLET\nACT II\nThe players come.",
                "# ACT I\n# ACT II\n\nThe players come.", { "Hamlet" } },
            // A section's title in capitals takes the line in capitals right under it; a name alone is a speaker.
            ImportedLinesCase { "section_title_and_its_second_line",
                "EPILOGUE\nSPOKEN BY PROSPERO\nNow my charms are all o'erthrown,",
                "# EPILOGUE\n# SPOKEN BY PROSPERO\n\nNow my charms are all o'erthrown,", {} },
            ImportedLinesCase { "speaker_after_a_blank_under_a_section_word",
                "EPILOGUE\n\nPROSPERO\nNow my charms are all o'erthrown,",
                "EPILOGUE\n\nProspero: Now my charms are all o'erthrown,", { "Prospero" } },
            // Prose that begins with the words.
            ImportedLinesCase { "prose_act_one_more", "Act one more time, please.", "Act one more time, please.", {} },
            ImportedLinesCase {
                "prose_scene_is_set", "The scene is set in Vienna.", "The scene is set in Vienna.", {} },
            ImportedLinesCase { "prose_first_act_of", "First act of kindness.", "First act of kindness.", {} },
            // A title in capitals before the first act is not a speaker.
            ImportedLinesCase { "title_before_the_first_act",
                "TWELFTH NIGHT\nWilliam Shakespeare\n\nACT I\n\nORSINO\nIf music be the food of love.",
                "TWELFTH NIGHT\nWilliam Shakespeare\n\n# ACT I\n\nOrsino: If music be the food of love.",
                { "Orsino" } }));

    // "Agreed." and "Knocking." stand alone several times and become terms, yet are left as
    // written because a heading follows them rather than words, and that heading is still taken.
    // In the indented text, the name's line is emptied, the indented "Sings" becomes a direction
    // and the name labels the speech below it. Repeated header cells such as Figur and Text stay
    // plain text and add no terms.
    INSTANTIATE_TEST_SUITE_P(ShortRepliesAreNoHeadings, PrepareImportedLines,
        ::testing::Values(
            ImportedLinesCase { "reply_before_a_heading_twice",
                "Agreed.\nFESTE.\nWell then.\nAgreed.\nFESTE.\nGo to.\nAgreed.",
                "Agreed.\nFeste: Well then.\nAgreed.\nFeste: Go to.\nAgreed.", { "Agreed", "FESTE", "Feste" } },
            ImportedLinesCase { "direction_word_before_a_heading",
                "Knocking.\nPORTER.\nAnon!\nKnocking.\nPORTER.\nAnon.",
                "Knocking.\nPorter: Anon!\nKnocking.\nPorter: Anon.", { "Knocking", "PORTER", "Porter", "Anon" } },
            // Plain text that indents speeches: an indented line is speech or a direction, never a heading.
            ImportedLinesCase { "indented_direction_words",
                "Clown\n\n  Sings\n\n  O mistress mine, where are you roaming?\n\nClown\n\n  Sings\n\n"
                "  What is love? 'tis not hereafter;",
                "\n# DIDASCALIE: Sings\n\nClown: O mistress mine, where are you roaming?\n\n\n"
                "# DIDASCALIE: Sings\n\nClown: What is love? 'tis not hereafter;",
                { "Clown" } },
            ImportedLinesCase { "table_header_row_twice",
                "Figur\nText\n*Ein Platz.*\nBERNARDO.\nWer da?\nFigur\nText\n"
                "BERNARDO.\nIch.",
                "Figur\nText\n# DIDASCALIE: Ein Platz.\nBernardo: Wer da?\nFigur\nText\nBernardo: Ich.",
                { "BERNARDO", "Bernardo" } }));

    // A character who speaks once, set in the speaker form the layout's other headings use; a reply in mixed case
    // in the same place is no heading.
    INSTANTIATE_TEST_SUITE_P(OnceInTheSpeakerForm, PrepareImportedLines,
        ::testing::Values(ImportedLinesCase { "capitals_with_full_stop_once",
                              "HERZOG.\nWas?\nCURIO.\nDen Hirsch.\nHERZOG.\nGut.\nCURIO.\nJa.\nVALENTIN.\nVerzeiht.",
                              "Herzog: Was?\nCurio: Den Hirsch.\nHerzog: Gut.\nCurio: Ja.\nValentin: Verzeiht.",
                              { "Valentin", "HERZOG", "Herzog", "CURIO", "Curio" } },
            ImportedLinesCase { "mixed_case_once_is_words",
                "HERZOG.\nWas?\nCURIO.\nDen Hirsch.\nHERZOG.\nGut.\nCURIO.\nJa.\nVerzeiht.\nIch gehe.",
                "Herzog: Was?\nCurio: Den Hirsch.\nHerzog: Gut.\nCurio: Ja.\nVerzeiht.\nIch gehe.",
                { "HERZOG", "Herzog", "CURIO", "Curio" } }));

    // A cast word such as PERSONEN or Dramatis Personae turns the lines below it into headings
    // until a blank line or, in the table case, a direction. The characters listed there add no
    // terms and take no speech, and Orsino becomes a term only through its later "ORSINO:" label.
    // "Cast" opening a sentence of prose changes nothing.
    INSTANTIATE_TEST_SUITE_P(CastLists, PrepareImportedLines,
        ::testing::Values(
            ImportedLinesCase { "cast_before_the_first_act",
                "PERSONEN\nClaudius, K\u00f6nig von D\u00e4nemark\nHamlet, sein Neffe\n\nERSTER "
                "AUFZUG\n\nHAMLET.\nSein "
                "oder nicht sein.",
                "# PERSONEN\n# Claudius, K\u00f6nig von D\u00e4nemark\n# Hamlet, sein Neffe\n\n# ERSTER AUFZUG\n\n"
                "Hamlet: Sein oder nicht sein.",
                { "Hamlet" } },
            ImportedLinesCase { "cast_table_cells",
                "Dramatis Personae\nOrsino\nDuke of Illyria\n*A street.*\nORSINO:\nHo!",
                "# Dramatis Personae\n# Orsino\n# Duke of Illyria\n# DIDASCALIE: A street.\nOrsino: Ho!",
                { "Orsino" } },
            ImportedLinesCase {
                "cast_word_in_prose", "Cast your nets.\nThey sank.", "Cast your nets.\nThey sank.", {} }));

    // A speaker's direction over several lines stays one cue and the words after it stay the speaker's; brackets
    // and parentheses that prose or verse leaves open over a line end are left as they are.
    INSTANTIATE_TEST_SUITE_P(DirectionsOverSeveralLines, PrepareImportedLines,
        ::testing::Values(ImportedLinesCase { "speaker_with_a_bracketed_direction_then_a_colon",
                              "VIOLA [crossing to the door,\nslowly] : I am the man.",
                              "# DIDASCALIE: crossing to the door, slowly\nViola: I am the man.", { "Viola" } },
            ImportedLinesCase { "speaker_with_a_parenthesised_direction",
                "VIOLA (crossing to the door,\nslowly): I am the man.",
                "# DIDASCALIE: crossing to the door, slowly\nViola: I am the man.", { "Viola" } },
            ImportedLinesCase { "speaker_with_a_direction_on_one_line", "VIOLA. (aside) I am the man.",
                "# DIDASCALIE: aside\nViola: I am the man.", { "Viola" } },
            ImportedLinesCase { "speaker_with_a_direction_alone", "VIOLA [kneeling,\nslowly]\nI am the man.",
                "# DIDASCALIE: kneeling, slowly\nViola: I am the man.", { "Viola" } },
            ImportedLinesCase { "bracketed_direction_over_two_lines",
                "[He crosses to the window,\nand waits]\nSo it ends.",
                "# DIDASCALIE: He crosses to the window, and waits\nSo it ends.", {} },
            ImportedLinesCase { "verse_in_parentheses_over_two_lines",
                "Zum Kampf gefodert; unser tapfrer Hamlet\n(Denn diese Seite der bekannten Welt\nHielt ihn daf\u00fcr) "
                "schlug diesen Fortinbras,",
                "Zum Kampf gefodert; unser tapfrer Hamlet\n(Denn diese Seite der bekannten Welt\nHielt ihn daf\u00fcr) "
                "schlug diesen Fortinbras,",
                {} },
            ImportedLinesCase { "bracket_opened_inside_prose", "I said [quietly,\nalmost to myself] no.",
                "I said [quietly,\nalmost to myself] no.", {} },
            ImportedLinesCase {
                "bracket_closed_too_far_below", "[One\ntwo\nthree\nfour\nfive]", "[One\ntwo\nthree\nfour\nfive]", {} },
            ImportedLinesCase {
                "bracket_closed_after_a_blank_line", "[He waits,\n\nthen goes]", "[He waits,\n\nthen goes]", {} },
            ImportedLinesCase { "shouted_words_before_parentheses", "NO (never) I said.", "NO (never) I said.", {} }));

    // Spoken words that look like a direction or a note: a verse in parentheses inside a sentence, a speech that
    // opens with a dash, a plain-text line that is a whole speech.
    INSTANTIATE_TEST_SUITE_P(SpokenWordsStaySpoken, PrepareImportedLines,
        ::testing::Values(
            ImportedLinesCase { "verse_in_parentheses_inside_a_sentence",
                "HORATIO\nDer erste Ausbruch ihres Schreies h\u00e4tte\n(Ist ihnen Sterbliches nicht g\u00e4nzlich "
                "fremd)\nDes Himmels Augen taun gemacht.",
                "Horatio: Der erste Ausbruch ihres Schreies h\u00e4tte\n(Ist ihnen Sterbliches nicht g\u00e4nzlich "
                "fremd)\nDes Himmels Augen taun gemacht.",
                { "Horatio" } },
            ImportedLinesCase { "parentheses_after_a_sentence_are_a_direction", "HORATIO\nEr geht.\n(Ab)\nNun gut.",
                "Horatio: Er geht.\n# DIDASCALIE: Ab\nNun gut.", { "Horatio" } },
            ImportedLinesCase { "parentheses_opening_a_speech_are_a_direction", "HORATIO\n(Ab)\nNun gut.",
                "# DIDASCALIE: Ab\nHoratio: Nun gut.", { "Horatio" } },
            ImportedLinesCase { "dash_line_under_a_speaker", "HAMLET\n- Sicher beigepackt. -",
                "Hamlet: - Sicher beigepackt. -", { "Hamlet" } },
            ImportedLinesCase {
                "dash_line_alone_is_a_note", "Er geht.\n- check the props", "Er geht.\n# NOTE: - check the props", {} },
            ImportedLinesCase { "indented_line_that_is_the_whole_speech",
                "CLOWN\n\n  Well-a-day that you were, sir\n\nMALVOLIO\n\n  Fool!",
                "\nClown: Well-a-day that you were, sir\n\n\nMalvolio: Fool!", { "Malvolio", "Clown" } },
            ImportedLinesCase { "indented_exit_between_headings_stays_a_direction",
                "CLOWN\n\n  Exit\n\nMALVOLIO\n\n  Fool!", "\n# DIDASCALIE: Exit\n\n\nMalvolio: Fool!",
                { "Malvolio", "Clown" } }));

    // Plain text that breaks its speeches into short lines: a paragraph of one line longer than all of them is a
    // direction whose italics the converter lost.
    TEST(PrepareTheatreScriptLayout, OneLongLineAmongBrokenSpeechesIsADirection)
    {
        std::string script;
        // Thirty speeches, each broken into two short indented lines, set the line length the
        // layout expects of speech.
        for (int speech = 0; speech < 30; ++speech)
            script += "GONZALO\n\n  He'll be hang'd yet, though every drop\n  Of water swear against it.\n\n";
        const std::string direction
            = "A confused noise within: 'Mercy on us!' 'We split, we split!' 'Farewell, my wife and children!'";
        // One indented paragraph, far longer than any speech line, comes before the next speaker.
        script += "  " + direction + "\n\nANTONIO\n\n  Let's all sink with the king.\n";
        const std::string prepared = prepare_theatre_script_text(script).text;
        // Matched as a substring so the check holds whatever blank lines surround it; the trailing
        // newline shows the direction ends its own line.
        EXPECT_NE(prepared.find("# DIDASCALIE: " + direction + "\n"), std::string::npos) << prepared;
        // The next speaker must still be labelled after the direction.
        EXPECT_NE(prepared.find("Antonio: Let's all sink with the king."), std::string::npos) << prepared;
    }

    // Where speeches run on long lines, a long line alone is a speech's paragraph, not a direction.
    TEST(PrepareTheatreScriptLayout, LongLinesAreSpeechWhereSpeechesAreNotBroken)
    {
        std::string script;
        // Here each speech opens with a long line, so long lines are normal and one alone does not
        // stand out.
        for (int speech = 0; speech < 30; ++speech)
            script += "GONZALO\n\n  He'll be hang'd yet, though every drop of water swear against it and gape at "
                      "widest to glut him, I say.\n  So.\n\n";
        // Two long paragraphs of the same length as those already seen, which must stay speech.
        script += "ANTONIO\n\n  Let's all sink with the king; that is the end of it, whatever the boatswain says.\n\n"
                  "  And one more thing, sir, to all of you here on the deck of this ship, in the storm.\n";
        const std::string prepared = prepare_theatre_script_text(script).text;
        // No direction may appear anywhere in the output.
        EXPECT_EQ(prepared.find("DIDASCALIE"), std::string::npos) << prepared;
    }

    TEST(PrepareTheatreScriptInput, IllFormedUtf8IsReadAsReplacementCharacters)
    {
        // 0xFF never occurs in UTF-8, and 0xC3 starts a two-byte sequence that the bracket cuts
        // short. Each bad byte stands for one U+FFFD while the speaker prefix and the cue label
        // are still recognised around it.
        const PreparedScript prepared = prepare_theatre_script_text("MARIE: Bon\xffjour\n[SON\xc3]");
        EXPECT_TRUE(text::is_valid_utf8(prepared.text));
        // The bad byte inside the label stays in the "# SON" cue as a replacement character.
        EXPECT_EQ(prepared.text, "Marie: Bon\uFFFDjour\n# SON\uFFFD");
    }

    TEST(PrepareTheatreScriptInput, NormalisedThenPreparedScript)
    {
        // Guillemets become straight quotes with their inner spaces, so the first line is no
        // capitals cue and adds no term. The blank before the colon and the double space are
        // removed before the JEAN prefix is read, and the CRLF blank line survives as an empty
        // line before the cue.
        const std::string raw = "\u00ab MARIE \u00bb\r\nJEAN :  Tu viens ?\r\n\r\n[SON]\r\nL\u2019orage gronde\u2026";
        const PreparedScript prepared = prepare_theatre_script_text(normalize_import_text(raw));
        EXPECT_EQ(prepared.text, "\" MARIE \"\nJean: Tu viens?\n\n# SON: L'orage gronde...");
        // "MARIE" inside quotes does not count as a speaker, so only Jean is a term.
        EXPECT_EQ(prepared.protected_terms, std::vector<std::string> { "Jean" });
    }

} // namespace
} // namespace vormelle
