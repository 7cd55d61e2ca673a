#include "core/script/script_line_rules.h"

#include "core/script/script_import.h"
#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vormelle::script_lines {

// Upper-case letters as script headings write them: A–Z and the Latin-1 capitals.
#define VORMELLE_UPPER "A-Z\\x{C0}-\\x{D6}\\x{D8}-\\x{DE}"

namespace {

    // Act and scene words of the languages plays reach us in are never part of a speaker's name.
    constexpr std::array<std::string_view, 19> kSpeakerStopWords { "ACT", "END", "ENTRY", "MUSIC", "SCENE", "SOUND",
        "LIGHTS", "BLACKOUT", "EPILOGUE", "INTERVAL", "PROLOGUE", "TRANSITION", "ACTE", "AKT", "AUFZUG", "SZENE",
        "SC\u00c8NE", "AUFTRITT", "TABLEAU" };
    constexpr std::array<std::string_view, 7> kStructuredMetaPrefixes {
        "FORMAT:", "WATCHLIST:", "LIGHTING:", "SOUND:", "CUT CANDIDATE:", "NEVER CUT FIRST:", "RULE:"
    };
    constexpr std::array<std::string_view, 3> kBlackTags { "NOIR", "BLACK", "BLACKOUT" };
    constexpr std::array<std::string_view, 6> kNeverNames { "no", "yes", "thief", "whore", "ribbon", "velvet" };
    // Single words that editions print alone on a line as stage directions or section ends: never a speaker
    // heading, however often they stand alone (compared lower-cased, first word of the line).
    constexpr std::array<std::string_view, 18> kDirectionWords { "exit", "exeunt", "enter", "aside", "curtain", "finis",
        "pause", "silence", "rideau", "fin", "sort", "sortent", "entre", "entrent", "ab", "abgang", "vorhang", "ende" };

    // A pending speaker does not take a line that opens a new stretch of the play.
    constexpr std::array<std::string_view, 4> kLinesWithoutSpeaker { "entry ", "transition ", "scene ", "act " };

    template <std::size_t N> bool contains(const std::array<std::string_view, N>& words, std::string_view word)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    std::vector<std::string> upper_runs(std::string_view name)
    {
        static const UnicodeRegex run("[" VORMELLE_UPPER "]+");
        std::vector<std::string> runs;
        for (auto match = run.search(name); match; match = run.search(name, match->whole.end))
            runs.emplace_back(name.substr(match->whole.begin, match->whole.end - match->whole.begin));
        return runs;
    }

    bool has_stop_word(const std::vector<std::string>& runs)
    {
        return std::any_of(
            runs.begin(), runs.end(), [](const std::string& run) { return contains(kSpeakerStopWords, run); });
    }

} // namespace

// The line is wrapped whole in one italic marker ("*text*", "_text_") or in the bold-italic one
// ("***text***"), as the document readers write a line whose every run is italic. A line with italic runs and
// plain ones between them ("*Enter* Romeo *slowly*") is not.
bool is_wholly_italic(std::string_view raw_line)
{
    const std::string line = text::trim(raw_line);
    if (line.size() > 6 && line.starts_with("***") && line.ends_with("***")) {
        const std::string_view inner = std::string_view(line).substr(3, line.size() - 6);
        return inner.find('*') == std::string_view::npos && !text::trim(inner).empty();
    }
    for (const char marker : { '*', '_' }) {
        if (line.size() < 3 || line.front() != marker || line.back() != marker)
            continue;
        const std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
        if (inner.find(marker) != std::string_view::npos || text::trim(inner) != inner)
            continue;
        return true;
    }
    return false;
}

std::string collapse_white_space(std::string_view text) { return text::join(text::split_whitespace(text), " "); }

std::optional<StructuredTag> parse_structured_tag(std::string_view line)
{
    static const UnicodeRegex pattern("(?s)^\\[([^\\]]+)\\]\\s*(.*)\\z");
    const auto match = pattern.search(line);
    if (!match)
        return std::nullopt;
    return StructuredTag { collapse_white_space(match->group(line, 1)), text::trim(match->group(line, 2)) };
}

std::optional<SpeakerPrefix> split_speaker_prefix(std::string_view line)
{
    static const UnicodeRegex leading_dash("^-\\s+");
    static const UnicodeRegex pattern("(?s)^([" VORMELLE_UPPER "][" VORMELLE_UPPER "\\d .'\\-]{1,45}):\\s*(.*)\\z");
    std::string_view rest = line;
    if (const auto dash = leading_dash.search(rest))
        rest.remove_prefix(dash->whole.end);
    const auto match = pattern.search(rest);
    if (!match || has_stop_word(upper_runs(match->group(rest, 1))))
        return std::nullopt;
    return SpeakerPrefix { title_name(text::trim(match->group(rest, 1))), text::trim(match->group(rest, 2)) };
}

bool is_meta_line(std::string_view line)
{
    static const UnicodeRegex hyphens_only("^-{3,}\\z");
    if (line.empty())
        return false;
    if (line.starts_with("#") || hyphens_only.found_in(line) || line.starts_with("* "))
        return true;
    if (line.starts_with("- ") && !split_speaker_prefix(line))
        return true;
    const std::string upper = text::to_upper(line);
    if (upper.starts_with("DO NOT CUT"))
        return true;
    return std::any_of(kStructuredMetaPrefixes.begin(), kStructuredMetaPrefixes.end(),
        [&](std::string_view prefix) { return upper.starts_with(prefix); });
}

bool looks_like_speaker_cue(std::string_view line)
{
    static const UnicodeRegex shape("^[" VORMELLE_UPPER "][" VORMELLE_UPPER " .'\\-]*\\z");
    static const UnicodeRegex digit("\\d");
    const std::string trimmed = text::trim(line);
    const std::size_t length = text::length(trimmed);
    if (length < 2 || length > 45 || digit.found_in(trimmed))
        return false;
    for (const std::string_view end : { ".", ",", ":", ";", "?", "!", "\u2014", "-" }) {
        if (trimmed.ends_with(end))
            return false;
    }
    if (!shape.found_in(trimmed))
        return false;
    const auto runs = upper_runs(trimmed);
    return !runs.empty() && runs.size() <= 4 && !has_stop_word(runs);
}

std::optional<std::string> standalone_name_candidate(std::string_view line)
{
    static const UnicodeRegex pattern(
        "^((?:[A-Z\\x{C0}-\\x{D6}\\x{D8}-\\x{DD}][A-Za-z\\x{C0}-\\x{F6}\\x{F8}-\\x{FF}'\\-]+)"
        "(?:\\s+[A-Z\\x{C0}-\\x{D6}\\x{D8}-\\x{DD}][A-Za-z\\x{C0}-\\x{F6}\\x{F8}-\\x{FF}'\\-]+){0,2})"
        "\\.\\z");
    const auto match = pattern.search(line);
    if (!match)
        return std::nullopt;
    std::string name(match->group(line, 1));
    if (contains(kNeverNames, text::to_lower(name)))
        return std::nullopt;
    return name;
}

// A line that holds nothing but a name as published plays print a speaker heading: one to three words, each
// beginning with a capital ("Rosalinde", "CLAUDIUS", "Zweiter Bote"), optionally followed by "." or ":". The
// name is returned without that mark. Stop words, never-a-name words, direction words and Roman numerals
// ("II.") are not names.
std::optional<std::string> heading_name_candidate(std::string_view line)
{
    static const UnicodeRegex pattern("^(\\p{Lu}[\\p{L}'\\-]*(?:\\s+\\p{Lu}[\\p{L}'\\-]*){0,2})[.:]?\\z");
    static const UnicodeRegex roman_numeral("^[IVXLCDM]+\\z");
    const auto match = pattern.search(line);
    if (!match)
        return std::nullopt;
    const std::string name = collapse_white_space(match->group(line, 1));
    const std::vector<std::string> words = text::split_whitespace(name);
    std::size_t letters = 0;
    for (const auto& word : words) {
        letters += text::length(word);
        if (contains(kSpeakerStopWords, text::to_upper(word)))
            return std::nullopt;
    }
    if (letters < 2 || roman_numeral.found_in(name) || contains(kNeverNames, text::to_lower(name))
        || contains(kDirectionWords, text::to_lower(words.front())))
        return std::nullopt;
    return name;
}

// An act or scene heading: "ACT I", "SCENE II. A room in the castle.", "Erste Szene", "ERSTER AUFZUG",
// "Acte II, scène 3", "Scene One". The numeral must end the line or be followed by punctuation, so prose that
// begins with the word ("Act one more time") is not taken.
bool is_structure_heading(std::string_view line)
{
    static const UnicodeRegex pattern("^(?:"
                                      "(?:act|acte|akt|aufzug|scene|sc\\x{E8}ne|szene|auftritt|tableau)\\.?\\s+"
                                      "(?:[ivxlc]+|\\d+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|"
                                      "twelve|premier|premi\\x{E8}re|un|deux|trois|quatre|cinq|sept|huit|neuf|"
                                      "dix|eins|zwei|drei|vier|f\\x{FC}nf|sechs|sieben|acht|neun|zehn)"
                                      "|(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|"
                                      "last|(?:erst|zweit|dritt|viert|f\\x{FC}nft|sechst|siebent|siebt|acht|"
                                      "neunt|zehnt|elft|zw\\x{F6}lft|letzt)e[rsn]?|deuxi\\x{E8}me|seconde?|"
                                      "troisi\\x{E8}me|quatri\\x{E8}me|cinqui\\x{E8}me|derni\\x{E8}re?)\\s+"
                                      "(?:act|acte|akt|aufzug|scene|sc\\x{E8}ne|szene|auftritt|tableau)"
                                      ")(?:\\s*\\z|\\s*[.:,;)\\-])",
        RegexCase::insensitive);
    return text::length(line) <= 120 && pattern.found_in(line);
}

// The heading of a list of the play's characters.
bool is_cast_heading(std::string_view line)
{
    static const UnicodeRegex pattern("^(?:dramatis person\\x{E6}|dramatis personae|personae|personen|"
                                      "die personen|characters|the characters|cast|cast list|cast of characters|"
                                      "persons of the play|persons represented|personnages|les personnages|"
                                      "figuren)\\s*[.:]?\\z",
        RegexCase::insensitive);
    return pattern.found_in(line);
}

// The names a cast-list line gives: the text before its description ("Claudius, King of Denmark",
// "Curio - gentlemen", "Sir Toby (uncle)"), cut at "/" where several roles share one line.
std::vector<std::string> cast_names(std::string_view line)
{
    static const UnicodeRegex description(",|\\s-\\s|\\(|:");
    static const UnicodeRegex roles("\\s*/\\s*");
    std::string_view head = line;
    if (const auto cut = description.search(line))
        head = line.substr(0, cut->whole.begin);
    std::vector<std::string> names;
    for (const auto& role : roles.split(head)) {
        const std::string name = collapse_white_space(role);
        if (!name.empty() && text::length(name) <= 45)
            names.push_back(text::to_upper(name));
    }
    return names;
}

// A line wholly in parentheses, as plain-text editions print stage directions: "(Exit.)", "(Beiseit.)". The
// words inside, or nothing when the line is not one. A verse set in parentheses goes on in the speech: it
// ends in a comma, a semicolon, a colon, a question or an exclamation ("(Geharnischt, von Kopf bis Fuss,)").
std::optional<std::string> parenthesised_direction(std::string_view line)
{
    if (line.size() < 3 || line.front() != '(' || line.back() != ')')
        return std::nullopt;
    const std::string inner = text::trim(line.substr(1, line.size() - 2));
    if (inner.empty() || inner.find_first_of("()") != std::string::npos
        || std::string_view(",;:?!").find(inner.back()) != std::string_view::npos)
        return std::nullopt;
    return inner;
}

bool ends_with_closing_punctuation(std::string_view line)
{
    static const UnicodeRegex closing("[.,;:!?\\-\\x{2014}'\")\\]]\\s*\\z");
    return closing.found_in(line);
}

// A bracketed label with nothing after it: a cue or direction that holds no words of the speech.
bool bracketed_alone(std::string_view line)
{
    const auto tag = parse_structured_tag(line);
    return tag && tag->body.empty();
}

// "# LABEL: body", or "# LABEL" without a body.
std::string comment_slide(std::string_view label, std::string_view body)
{
    std::string clean = text::trim(label);
    const std::size_t first = clean.find_first_not_of("[]");
    clean = first == std::string::npos ? std::string() : clean.substr(first, clean.find_last_not_of("[]") - first + 1);
    clean = collapse_white_space(clean);
    const std::string clean_body = text::trim(body);
    return clean_body.empty() ? "# " + clean : "# " + clean + ": " + clean_body;
}

// A bracketed label an edition prints before a speech ("To PORTIA", "Aside", "kneeling"), as opposed to an
// operator's cue label: those are written in capitals ("SON", "LX 4", "NOTE") or are a sound, stage-direction
// or black label, and keep their body as the cue's text.
bool is_direction_before_speech(std::string_view label)
{
    const std::u32string decoded = text::decode(label);
    const bool has_lower_case = std::any_of(decoded.begin(), decoded.end(), text::is_lower);
    return has_lower_case && classify_slide_text("# " + std::string(label)) == SlideType::comment;
}

bool takes_pending_speaker(std::string_view line)
{
    const std::string lower = text::to_lower(line);
    return std::none_of(kLinesWithoutSpeaker.begin(), kLinesWithoutSpeaker.end(),
        [&](std::string_view word) { return lower.starts_with(word); });
}

// "Name: text" with a capitalised name, as slides show a speaker's label.
bool looks_like_label(std::string_view line)
{
    static const UnicodeRegex label("^\\p{Lu}[\\p{L}' .\\-]{0,40}:\\s+\\S");
    return label.found_in(line);
}

// A word of two or more capitals ("ARIEL", "DUKE ORSINO"), as English editions print the characters a direction
// names, or a first word that opens an entrance or exit.
bool names_in_capitals(std::string_view line)
{
    static const UnicodeRegex capitals("(?<!\\w)\\p{Lu}{2,}(?!\\w)");
    const std::vector<std::string> words = text::split_whitespace(line);
    const auto direction_word = [](std::string word) {
        word = text::to_lower(word);
        const std::size_t hyphen = word.find('-');
        if (hyphen != std::string::npos)
            word = word.substr(hyphen + 1);
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back())))
            word.pop_back();
        return contains(kDirectionWords, word);
    };
    // "Exit", "Re-enter ARIEL", and the German exit after the name ("Zweiter Totengräber ab.").
    if (!words.empty() && (direction_word(words.front()) || (words.size() > 1 && direction_word(words.back()))))
        return true;
    return capitals.found_in(line);
}

bool is_section_title(std::string_view line)
{
    constexpr std::size_t kLongestTitle = 40;
    if (line.empty() || line.size() > kLongestTitle || std::any_of(line.begin(), line.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        }))
        return false;
    static const UnicodeRegex shape("^[" VORMELLE_UPPER " ]+\\.?\\z");
    if (!shape.found_in(line))
        return false;
    const auto runs = upper_runs(line);
    constexpr std::size_t kMostWords = 3;
    return !runs.empty() && runs.size() <= kMostWords
        && std::all_of(
            runs.begin(), runs.end(), [](const std::string& run) { return contains(kSpeakerStopWords, run); });
}

bool is_black_tag(std::string_view label) { return contains(kBlackTags, text::to_upper(label)); }

#undef VORMELLE_UPPER

} // namespace vormelle::script_lines
