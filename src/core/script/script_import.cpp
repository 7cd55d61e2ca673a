#include "core/script/script_import.h"

#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace vormelle {

namespace {

    // Upper-case letters as script headings write them: A–Z and the Latin-1 capitals.
#define VORMELLE_UPPER "A-Z\\x{C0}-\\x{D6}\\x{D8}-\\x{DE}"

    constexpr std::array<std::string_view, 12> kSpeakerStopWords { "ACT", "END", "ENTRY", "MUSIC", "SCENE", "SOUND",
        "LIGHTS", "BLACKOUT", "EPILOGUE", "INTERVAL", "PROLOGUE", "TRANSITION" };
    constexpr std::array<std::string_view, 7> kStructuredMetaPrefixes {
        "FORMAT:", "WATCHLIST:", "LIGHTING:", "SOUND:", "CUT CANDIDATE:", "NEVER CUT FIRST:", "RULE:"
    };
    constexpr std::array<std::string_view, 3> kBlackTags { "NOIR", "BLACK", "BLACKOUT" };
    constexpr std::array<std::string_view, 6> kNeverNames { "no", "yes", "thief", "whore", "ribbon", "velvet" };
    // Single words that editions print alone on a line as stage directions or section ends: never a speaker
    // heading, however often they stand alone (compared lower-cased, first word of the line).
    constexpr std::array<std::string_view, 18> kDirectionWords { "exit", "exeunt", "enter", "aside", "curtain", "finis",
        "pause", "silence", "rideau", "fin", "sort", "sortent", "entre", "entrent", "ab", "abgang", "vorhang", "ende" };
    // The label that files a line set in italics among the stage directions.
    constexpr std::string_view kStageDirectionLabel = "DIDASCALIE";
    // A pending speaker does not take a line that opens a new stretch of the play.
    constexpr std::array<std::string_view, 4> kLinesWithoutSpeaker { "entry ", "transition ", "scene ", "act " };

    template <std::size_t N> bool contains(const std::array<std::string_view, N>& words, std::string_view word)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    // ---- Normalisation ------------------------------------------------------------------------------------

    void replace_every(std::string& text, std::string_view found, std::string_view replacement)
    {
        std::string result;
        result.reserve(text.size());
        std::size_t copied = 0;
        for (std::size_t at = text.find(found); at != std::string::npos; at = text.find(found, copied)) {
            result.append(text, copied, at - copied);
            result.append(replacement);
            copied = at + found.size();
        }
        result.append(text, copied);
        text = std::move(result);
    }

    // UTF-8 quotes and dashes that were decoded as Windows-1252, then the typographic characters themselves.
    // The sequences go first because some of them end in one of the single characters.
    void replace_typography(std::string& text)
    {
        static const std::array<std::pair<std::string_view, std::string_view>, 8> sequences { {
            { "\u00e2\u20ac\u0153", "\"" },
            { "\u00e2\u20ac\u009d", "\"" },
            { "\u00c2\u00ab", "\"" },
            { "\u00c2\u00bb", "\"" },
            { "\u00e2\u20ac\u02dc", "'" },
            { "\u00e2\u20ac\u2122", "'" },
            { "\u00e2\u20ac\u201c", "-" },
            { "\u00e2\u20ac\u201d", "-" },
        } };
        static const std::array<std::pair<std::string_view, std::string_view>, 9> singles { {
            { "\u201c", "\"" },
            { "\u201d", "\"" },
            { "\u00ab", "\"" },
            { "\u00bb", "\"" },
            { "\u2018", "'" },
            { "\u2019", "'" },
            { "\u2013", "-" },
            { "\u2014", "-" },
            { "\u00a0", " " },
        } };
        for (const auto& [found, replacement] : sequences)
            replace_every(text, found, replacement);
        for (const auto& [found, replacement] : singles)
            replace_every(text, found, replacement);
    }

    // Stands for one ellipsis while the spacing rules run: not a code point, so no input can contain it, and
    // neither white space nor punctuation.
    constexpr char32_t kEllipsis = 0x110000;

    bool is_spacing_mark(char32_t code_point)
    {
        return code_point == U'?' || code_point == U'!' || code_point == U':' || code_point == U';'
            || code_point == U',' || code_point == U'.';
    }

    bool is_space(char32_t code_point) { return code_point != kEllipsis && text::is_space(code_point); }

    std::u32string set_ellipses_aside(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (text[index] == U'\u2026') {
                result.push_back(kEllipsis);
            } else if (text.substr(index, 3) == U"...") {
                result.push_back(kEllipsis);
                index += 2;
            } else {
                result.push_back(text[index]);
            }
        }
        return result;
    }

    std::u32string collapse_spaces_and_tabs(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (const char32_t code_point : text) {
            const bool blank = code_point == U' ' || code_point == U'\t';
            if (!blank)
                result.push_back(code_point);
            else if (result.empty() || result.back() != U' ')
                result.push_back(U' ');
        }
        return result;
    }

    std::u32string remove_space_before_marks(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (const char32_t code_point : text) {
            if (is_spacing_mark(code_point)) {
                while (!result.empty() && is_space(result.back()))
                    result.pop_back();
            }
            result.push_back(code_point);
        }
        return result;
    }

    bool is_emphasis_marker(char32_t code_point) { return code_point == U'*' || code_point == U'_'; }

    // The end of the run of emphasis markers that starts at `start` (== `start` when there is none).
    std::size_t marker_run_end(std::u32string_view text, std::size_t start)
    {
        std::size_t end = start;
        while (end < text.size() && is_emphasis_marker(text[end]))
            ++end;
        return end;
    }

    std::u32string space_after_marks(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size() + text.size() / 8);
        for (std::size_t index = 0; index < text.size(); ++index) {
            result.push_back(text[index]);
            if (!is_spacing_mark(text[index]))
                continue;
            // Emphasis that closes right after the mark ("**MARIE:** Bonjour", "*Il sort.*") stays on it: a space
            // between them would leave the markers standing alone, where no rule can tell them from a typed star.
            // A run followed by a word character opens emphasis and gets its space before it, like any text.
            const std::size_t run_end = marker_run_end(text, index + 1);
            if (run_end > index + 1
                && (run_end == text.size() || text[run_end] == kEllipsis || !text::is_word_char(text[run_end]))) {
                result.append(text.substr(index + 1, run_end - index - 1));
                index = run_end - 1;
            }
            if (index + 1 < text.size() && !is_space(text[index + 1])) {
                // The character after the mark is taken along, so "?!" becomes "? !" and not "? ! ".
                result.push_back(U' ');
                result.push_back(text[++index]);
            }
        }
        return result;
    }

    std::string write_ellipses(std::u32string_view text)
    {
        std::string result;
        result.reserve(text.size());
        for (const char32_t code_point : text)
            result += code_point == kEllipsis ? std::string("...") : text::encode(code_point);
        return result;
    }

    std::string trim_spaces_and_line_breaks(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \n");
        if (first == std::string_view::npos)
            return {};
        return std::string(text.substr(first, text.find_last_not_of(" \n") - first + 1));
    }

    // ---- Emphasis ------------------------------------------------------------------------------------------

    // Removes every run of stars that touches a character other than white space on either side: emphasis that
    // starts or ends inside a word ("ren*d*ait", "**Bonj**our") or has lost its partner. A run with white space or
    // the line's edge on both sides, or one between two digits, is a typed character and stays.
    std::string remove_touching_stars(std::string_view line)
    {
        const std::u32string decoded = text::decode(line);
        std::u32string kept;
        kept.reserve(decoded.size());
        for (std::size_t index = 0; index < decoded.size();) {
            if (decoded[index] != U'*') {
                kept.push_back(decoded[index++]);
                continue;
            }
            std::size_t end = index;
            while (end < decoded.size() && decoded[end] == U'*')
                ++end;
            const bool text_before = index > 0 && !text::is_space(decoded[index - 1]);
            const bool text_after = end < decoded.size() && !text::is_space(decoded[end]);
            const bool between_digits
                = text_before && text_after && text::is_digit(decoded[index - 1]) && text::is_digit(decoded[end]);
            if (!(text_before || text_after) || between_digits)
                kept.append(decoded, index, end - index);
            index = end;
        }
        return text::encode(kept);
    }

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

    // ---- Line recognisers -----------------------------------------------------------------------------------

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

    std::string collapse_white_space(std::string_view text) { return text::join(text::split_whitespace(text), " "); }

    struct StructuredTag {
        std::string label;
        std::string body;
    };

    std::optional<StructuredTag> parse_structured_tag(std::string_view line)
    {
        static const UnicodeRegex pattern("(?s)^\\[([^\\]]+)\\]\\s*(.*)\\z");
        const auto match = pattern.search(line);
        if (!match)
            return std::nullopt;
        return StructuredTag { collapse_white_space(match->group(line, 1)), text::trim(match->group(line, 2)) };
    }

    struct SpeakerPrefix {
        std::string name;
        std::string body;
    };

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

    // Names (upper-cased) that stand alone as a heading on at least two of the lines; lines that are stage
    // directions by their italics do not count.
    std::set<std::string> repeated_heading_names(
        const std::vector<std::string>& lines, const std::vector<bool>& italic_directions)
    {
        std::map<std::string, std::size_t> lines_per_name;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (italic_directions[index])
                continue;
            if (const auto name = heading_name_candidate(lines[index]))
                ++lines_per_name[text::to_upper(*name)];
        }
        std::set<std::string> names;
        for (const auto& [name, count] : lines_per_name) {
            if (count >= 2)
                names.insert(name);
        }
        return names;
    }

    // Names found at least twice in `text` as whole words (not touching a word character on either side,
    // occurrences counted without overlap). A name begins with a letter, so it can only occur where a run of
    // word characters begins, and that run must be the name's own first run: indexing the names by their
    // first run keeps the scan linear in the text however many names there are.
    std::set<std::string> names_found_twice(std::u32string_view text, const std::vector<std::string>& names)
    {
        struct NameState {
            std::string name;
            std::u32string decoded;
            std::size_t count = 0;
            std::size_t last_end = 0;
        };
        std::unordered_map<std::u32string, std::vector<NameState>> by_first_run;
        for (const auto& name : names) {
            std::u32string decoded = text::decode(name);
            std::size_t run_end = 0;
            while (run_end < decoded.size() && text::is_word_char(decoded[run_end]))
                ++run_end;
            by_first_run[decoded.substr(0, run_end)].push_back({ name, std::move(decoded) });
        }
        std::set<std::string> found;
        for (std::size_t start = 0; start < text.size();) {
            if (!text::is_word_char(text[start])) {
                ++start;
                continue;
            }
            std::size_t run_end = start;
            while (run_end < text.size() && text::is_word_char(text[run_end]))
                ++run_end;
            const auto entry = by_first_run.find(std::u32string(text.substr(start, run_end - start)));
            if (entry != by_first_run.end()) {
                for (auto& state : entry->second) {
                    const std::size_t end = start + state.decoded.size();
                    if (state.count >= 2 || start < state.last_end || end > text.size()
                        || text.compare(start, state.decoded.size(), state.decoded) != 0
                        || (end < text.size() && text::is_word_char(text[end])))
                        continue;
                    state.last_end = end;
                    if (++state.count == 2)
                        found.insert(state.name);
                }
            }
            start = run_end;
        }
        return found;
    }

    std::set<std::string> standalone_name_terms(const std::vector<std::string>& lines, std::string_view full_text)
    {
        std::map<std::string, std::size_t> lines_per_name;
        for (const auto& line : lines) {
            if (auto name = standalone_name_candidate(line))
                ++lines_per_name[*name];
        }
        std::set<std::string> terms;
        std::vector<std::string> seen_once;
        for (const auto& [name, line_count] : lines_per_name) {
            if (line_count >= 2)
                terms.insert(name);
            else
                seen_once.push_back(name);
        }
        if (!seen_once.empty())
            terms.merge(names_found_twice(text::decode(full_text), seen_once));
        return terms;
    }

    // "# LABEL: body", or "# LABEL" without a body.
    std::string comment_slide(std::string_view label, std::string_view body)
    {
        std::string clean = text::trim(label);
        const std::size_t first = clean.find_first_not_of("[]");
        clean = first == std::string::npos ? std::string()
                                           : clean.substr(first, clean.find_last_not_of("[]") - first + 1);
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

    // The line-by-line rewrite. A bracketed cue without a body waits for the lines it applies to; when nothing
    // followed it, it is still written out where it stood, so no line of the script is lost.
    class ScriptWalker {
    public:
        explicit ScriptWalker(std::set<std::string> heading_names)
            : m_heading_names(std::move(heading_names))
        {
        }
        // `italic_direction`: the line was set wholly in italics and such lines are stage directions.
        void walk(const std::string& line, bool italic_direction);
        void finish();
        std::vector<std::string>& output() { return m_output; }
        std::set<std::string>& terms() { return m_terms; }

    private:
        struct PendingTag {
            std::string label;
            bool produced_cue = false;
        };

        void clear_tag()
        {
            if (m_tag && !m_tag->produced_cue)
                m_output.push_back(comment_slide(m_tag->label, ""));
            m_tag.reset();
        }

        std::optional<std::string> repeated_heading(const std::string& line) const
        {
            const auto name = heading_name_candidate(line);
            if (!name || !m_heading_names.contains(text::to_upper(*name)))
                return std::nullopt;
            return title_name(*name);
        }

        std::set<std::string> m_heading_names;
        std::vector<std::string> m_output;
        std::set<std::string> m_terms;
        // Called where a pending speaker goes without taking a line. A heading recognised only because its name
        // stands alone twice may have been a line of the play after all ("Merci." under a speaker prefix): it
        // goes out as it was written rather than vanish.
        void drop_speaker()
        {
            if (m_speaker && !m_guessed_heading_line.empty())
                m_output.push_back(m_guessed_heading_line);
            m_speaker.reset();
            m_guessed_heading_line.clear();
        }

        void speak(std::string_view words)
        {
            m_output.push_back(*m_speaker + ": " + std::string(words));
            if (!m_guessed_heading_line.empty())
                m_terms.insert(*m_speaker);
            m_speaker.reset();
            m_guessed_heading_line.clear();
        }

        std::optional<std::string> m_speaker;
        // The line a guessed heading was read from while it is the pending speaker; empty otherwise.
        std::string m_guessed_heading_line;
        std::optional<PendingTag> m_tag;
    };

    void ScriptWalker::walk(const std::string& raw_line, bool italic_direction)
    {
        const std::string line = text::trim(raw_line);
        if (line.empty()) {
            clear_tag();
            m_output.emplace_back();
            return;
        }
        if (auto tag = parse_structured_tag(line)) {
            const bool black = contains(kBlackTags, text::to_upper(tag->label));
            // "[To PORTIA] I hold the world" under a speaker heading is that speaker's line with a direction
            // before it: the direction goes out as a cue of its own and the words stay spoken.
            if (m_speaker && !black && !tag->body.empty() && is_direction_before_speech(tag->label)
                && takes_pending_speaker(tag->body)) {
                clear_tag();
                m_output.push_back(comment_slide(tag->label, ""));
                speak(tag->body);
                return;
            }
            drop_speaker();
            clear_tag();
            if (black)
                m_output.emplace_back("#BLACK");
            else if (!tag->body.empty())
                m_output.push_back(comment_slide(tag->label, tag->body));
            else if (!tag->label.empty())
                m_tag = PendingTag { tag->label, false };
            return;
        }
        if (is_meta_line(line)) {
            drop_speaker();
            clear_tag();
            static const UnicodeRegex hyphens_only("^-+\\z");
            if (hyphens_only.found_in(line))
                m_output.emplace_back();
            else if (line.starts_with("#"))
                m_output.push_back(line);
            else
                m_output.push_back(comment_slide("NOTE", line));
            return;
        }
        if (auto speaker = split_speaker_prefix(line)) {
            m_terms.insert(speaker->name);
            clear_tag();
            drop_speaker();
            if (!speaker->body.empty())
                m_output.push_back(speaker->name + ": " + speaker->body);
            else
                m_speaker = speaker->name;
            return;
        }
        if (looks_like_speaker_cue(line)) {
            drop_speaker();
            m_speaker = title_name(line);
            m_terms.insert(*m_speaker);
            clear_tag();
            return;
        }
        // A heading right under another one is taken as that speaker's words ("DORINE." then "Non."): a speech is
        // never empty, and a one-word reply must not vanish as a heading.
        if (!italic_direction && !m_speaker) {
            if (auto heading = repeated_heading(line)) {
                m_speaker = std::move(heading);
                m_guessed_heading_line = line;
                clear_tag();
                return;
            }
        }
        // A direction set in italics keeps the speaker waiting for the words it stands among.
        if (italic_direction && !m_tag) {
            m_output.push_back(comment_slide(kStageDirectionLabel, line));
            return;
        }
        if (m_speaker && takes_pending_speaker(line)) {
            speak(line);
        } else if (m_tag) {
            m_output.push_back(comment_slide(m_tag->label, line));
            m_tag->produced_cue = true;
        } else {
            m_output.push_back(line);
        }
    }

    void ScriptWalker::finish()
    {
        clear_tag();
        if (m_speaker && m_guessed_heading_line.empty())
            m_output.push_back(*m_speaker);
        drop_speaker();
    }

    std::vector<std::string> sorted_terms(const std::set<std::string>& terms)
    {
        struct Term {
            std::string text;
            std::size_t length;
            std::string lower;
        };
        std::vector<Term> keyed;
        keyed.reserve(terms.size());
        for (const auto& term : terms)
            keyed.push_back({ term, text::length(term), text::to_lower(term) });
        std::sort(keyed.begin(), keyed.end(), [](const Term& left, const Term& right) {
            if (left.length != right.length)
                return left.length > right.length;
            if (left.lower != right.lower)
                return left.lower < right.lower;
            return left.text < right.text;
        });
        std::vector<std::string> result;
        result.reserve(keyed.size());
        for (auto& term : keyed)
            result.push_back(std::move(term.text));
        return result;
    }

#undef VORMELLE_UPPER

} // namespace

std::string normalize_import_text(std::string_view raw)
{
    std::string text = text::nfc(text::normalize_newlines(raw));
    replace_typography(text);
    std::u32string spaced = set_ellipses_aside(text::decode(text));
    spaced = collapse_spaces_and_tabs(spaced);
    spaced = space_after_marks(remove_space_before_marks(spaced));
    return trim_spaces_and_line_breaks(write_ellipses(spaced));
}

std::string strip_rich_markup(std::string_view line)
{
    static constexpr std::array<std::string_view, 5> markers { "***", "**", "__", "*", "_" };
    // Underscores only at the edges of words, so "snake_case" keeps its own; stars go by the touching rule, one
    // whole run at a time.
    static const UnicodeRegex opening("(?<!\\w)(?:__|_)(?=\\S)");
    static const UnicodeRegex closing("(?<=\\S)(?:__|_)(?!\\w)");
    std::string result = text::trim(line);
    for (int pass = 0; pass < 3; ++pass) {
        bool removed = false;
        for (const std::string_view marker : markers) {
            if (text::length(result) > 2 * marker.size() && result.starts_with(marker) && result.ends_with(marker)) {
                result = text::trim(std::string_view(result).substr(marker.size(), result.size() - 2 * marker.size()));
                removed = true;
            }
        }
        if (!removed)
            break;
    }
    result = opening.replace_all(result, "");
    result = closing.replace_all(result, "");
    return text::trim(remove_touching_stars(result));
}

std::string title_name(std::string_view text)
{
    std::vector<std::string> words;
    for (const auto& word : text::split_whitespace(text)) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t hyphen = word.find('-', start);
            parts.push_back(
                text::capitalize(word.substr(start, hyphen == std::string::npos ? std::string::npos : hyphen - start)));
            if (hyphen == std::string::npos)
                break;
            start = hyphen + 1;
        }
        words.push_back(text::join(parts, "-"));
    }
    return text::join(words, " ");
}

PreparedScript prepare_theatre_script_text(std::string_view text, ItalicLines italic_lines)
{
    const std::string clean = text::sanitize_utf8(text);
    std::vector<std::string> lines = text::split_lines(clean);
    std::vector<bool> italic_directions(lines.size(), false);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        italic_directions[index] = italic_lines == ItalicLines::stage_directions && is_wholly_italic(lines[index]);
        lines[index] = strip_rich_markup(lines[index]);
    }
    const std::string full_text = text::join(lines, "\n");

    ScriptWalker walker(repeated_heading_names(lines, italic_directions));
    walker.terms() = standalone_name_terms(lines, full_text);
    for (std::size_t index = 0; index < lines.size(); ++index)
        walker.walk(lines[index], italic_directions[index]);
    walker.finish();
    return PreparedScript { text::join(walker.output(), "\n"), sorted_terms(walker.terms()) };
}

} // namespace vormelle
