#include "core/script/script_import.h"

#include "core/script/script_line_rules.h"

#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace vormelle {

namespace {

    using namespace script_lines;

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

    // A direction an edition prints inside a line of speech, after white space and before white space or the
    // line's end: bracketed words with a small letter ("[Aside]", "[Es stößt ihm auf.]"), a parenthesised
    // sentence ("(Ab.)", "(Zu Polonius.)") or, where italics are directions, an italic sentence ("*Ab.*"). Each
    // goes on a line of its own between the words before and after it, so the walk makes it a cue and the words
    // stay spoken. Parentheses that hold words of the speech do not end a sentence in a capital's sentence form
    // and stay.
    std::vector<std::string> with_inline_directions_apart(const std::vector<std::string>& raw, ItalicLines italic_lines)
    {
        static const UnicodeRegex bracketed(
            "(?<=\\s)(?:\\[[^\\[\\]]*\\p{Ll}[^\\[\\]]*\\]|\\(\\p{Lu}[^()]*\\.\\))(?=\\s|\\z)");
        static const UnicodeRegex bracketed_or_italic(
            "(?<=\\s)(?:\\[[^\\[\\]]*\\p{Ll}[^\\[\\]]*\\]|\\(\\p{Lu}[^()]*\\.\\)"
            "|(?<!\\*)\\*\\p{Lu}[^*]*\\.\\*(?!\\*))(?=\\s|\\z)");
        // "NAME [crossing to the door]: words", "NAME. (aside) words", "NAME (kneeling)" alone: the speaker's name,
        // the direction, the words. The name's mark or the one after the direction must set the name apart when
        // words follow, so shouted words before parentheses ("NO (never) I said.") stay words.
        static const UnicodeRegex named_direction("^(\\s*\\**\\p{Lu}[\\p{Lu} '\\-]*?\\**)(\\.?)\\s*"
                                                  "(\\[[^\\[\\]]*\\p{Ll}[^\\[\\]]*\\]|\\([^()]*\\p{Ll}[^()]*\\))"
                                                  "\\s*([:.]?)\\**\\s*(.*)\\z");
        const UnicodeRegex& pattern = italic_lines == ItalicLines::stage_directions ? bracketed_or_italic : bracketed;
        std::vector<std::string> result;
        result.reserve(raw.size());
        const auto split_line = [&](std::string_view line) {
            std::size_t copied = 0;
            for (auto match = pattern.search(line); match; match = pattern.search(line, match->whole.end)) {
                const std::string before
                    = text::trim(std::string_view(line).substr(copied, match->whole.begin - copied));
                if (!before.empty())
                    result.push_back(copied == 0 ? std::string(line.substr(0, match->whole.begin)) : before);
                result.emplace_back(line.substr(match->whole.begin, match->whole.end - match->whole.begin));
                copied = match->whole.end;
            }
            if (copied == 0) {
                result.emplace_back(line);
            } else if (const std::string after = text::trim(std::string_view(line).substr(copied)); !after.empty()) {
                result.push_back(after);
            }
        };
        for (const auto& line : raw) {
            const auto named
                = line.find_first_of("[(") == std::string::npos ? std::nullopt : named_direction.search(line);
            const bool set_apart = named
                && (!named->group(line, 2).empty() || !named->group(line, 4).empty() || named->group(line, 5).empty());
            if (!set_apart || !looks_like_speaker_cue(strip_rich_markup(named->group(line, 1)))) {
                split_line(line);
                continue;
            }
            result.push_back(text::trim_right(named->group(line, 1)) + ":");
            const std::string_view direction = named->group(line, 3);
            // A parenthesised direction goes out in brackets, so the walk takes it whatever mark ends it.
            result.push_back(direction.front() == '('
                    ? "[" + std::string(direction.substr(1, direction.size() - 2)) + "]"
                    : std::string(direction));
            if (const std::string words = text::trim(named->group(line, 5)); !words.empty())
                split_line(words);
        }
        return result;
    }

    // A direction that an edition runs over several lines goes on one line, so it stays one cue and the line ends
    // inside it cut no slide: a speaker's name in capitals with a bracketed or parenthesised direction ("NAME
    // [crossing to the door," / "slowly] : words"), any words after it on the closing line; or a line that opens
    // with a square bracket and a line that closes it at its end ("[He turns to the window," / "and waits]"). At
    // most three lines are joined, never over a blank line. Verse in parentheses over several lines ("(Denn diese
    // Seite der bekannten Welt" / "Hielt ihn dafür) schlug …") is left as it is: it names no speaker, and words
    // follow its closing parenthesis.
    std::vector<std::string> with_directions_on_one_line(std::vector<std::string> raw)
    {
        static const UnicodeRegex named_opening("^\\p{Lu}[\\p{Lu} .'\\-]*?\\s*([\\[(])[^\\[\\]()]*\\z");
        static const UnicodeRegex bracket_opening("^\\[[^\\[\\]()]*\\z");
        static const UnicodeRegex closing_before_words("^[^\\[\\]()]*[\\])]");
        static const UnicodeRegex closing_at_end("^[^\\[\\]()]*\\][.]?\\z");
        constexpr std::size_t kMostLinesAfter = 3;
        std::vector<std::string> result;
        result.reserve(raw.size());
        for (std::size_t index = 0; index < raw.size(); ++index) {
            if (raw[index].find_first_of("[(") == std::string::npos) {
                result.push_back(std::move(raw[index]));
                continue;
            }
            const std::string line = strip_rich_markup(raw[index]);
            const auto named = named_opening.search(line);
            const bool named_cue = named
                && looks_like_speaker_cue(text::trim(std::string_view(line).substr(0, line.find_first_of("[("))));
            const UnicodeRegex* closing = nullptr;
            if (named_cue)
                closing = &closing_before_words;
            else if (bracket_opening.found_in(line))
                closing = &closing_at_end;
            std::optional<std::size_t> last;
            for (std::size_t next = index + 1; closing && next < raw.size() && next <= index + kMostLinesAfter;
                 ++next) {
                const std::string candidate = strip_rich_markup(raw[next]);
                if (candidate.empty() || candidate.find_first_of("[(") != std::string::npos)
                    break;
                if (candidate.find_first_of("])") == std::string::npos)
                    continue;
                if (closing->found_in(candidate))
                    last = next;
                break;
            }
            if (!last) {
                result.push_back(std::move(raw[index]));
                continue;
            }
            std::string joined = text::trim_right(raw[index]);
            for (std::size_t next = index + 1; next <= *last; ++next)
                joined += " " + text::trim(raw[next]);
            result.push_back(std::move(joined));
            index = *last;
        }
        return result;
    }

    // What the whole document says about each line before the walk: the layout decides what a line can be.
    struct LineFacts {
        // The line was set wholly in italics and such lines are stage directions.
        bool italic_direction = false;
        // Plain text that indents its speeches: the line starts with white space.
        bool indented = false;
        // An indented line alone between blank lines without closing punctuation, in a layout that indents its
        // speeches and their directions alike ("  Exeunt", "  Enter VALENTINE"): a direction.
        bool plain_direction = false;
        bool structure_heading = false;
        // The line was set wholly in bold.
        bool bold = false;
        // Before the first act or scene heading, where titles, authors and cast lists stand.
        bool front_matter = false;
        // A line wholly in parentheses that is a verse of the speech, not a direction.
        bool spoken_parentheses = false;
        // A section's title in capitals and the line in capitals right under it ("EPILOGUE" / "SPOKEN BY
        // PROSPERO"): a heading, never a speaker.
        bool section_title = false;
    };

    // Names (upper-cased) that a layout uses as speaker headings: a line holding only the name, standing before
    // the words of a speech (the next line that is not blank or a direction is surely not another heading, which
    // also rules out a table's header row), on at least two lines. A name right under a heading in capitals is a
    // reply; in plain text that indents its speeches, an indented line is speech, never a heading.
    std::set<std::string> repeated_heading_names(
        const std::vector<std::string>& lines, const std::vector<LineFacts>& facts, bool speeches_indented)
    {
        const auto set_apart = [&](std::size_t index) {
            return facts[index].italic_direction || facts[index].plain_direction
                || (speeches_indented && facts[index].indented);
        };
        const auto heading_like = [&](std::size_t index) {
            return !set_apart(index)
                && (heading_name_candidate(lines[index]) || looks_like_speaker_cue(lines[index])
                    || facts[index].structure_heading);
        };
        // A heading-like line that is surely not speech: in capitals ("FESTE.") or without closing punctuation
        // ("Text" of a header row). A capitalised line in mixed case that ends a sentence may be words: German
        // capitalises its nouns ("Den Hirsch.").
        const auto surely_heading = [&](std::size_t index) {
            if (!heading_like(index))
                return false;
            const std::u32string decoded = text::decode(lines[index]);
            return std::none_of(decoded.begin(), decoded.end(), text::is_lower)
                || !ends_with_closing_punctuation(lines[index]);
        };
        const auto in_capitals = [&](std::size_t index) {
            const std::u32string decoded = text::decode(lines[index]);
            return heading_like(index) && std::none_of(decoded.begin(), decoded.end(), text::is_lower);
        };
        const auto is_direction = [&](std::size_t index) {
            return facts[index].italic_direction || facts[index].plain_direction
                || parenthesised_direction(lines[index]) || bracketed_alone(lines[index]);
        };
        // How a heading line is set: bold or not, in capitals or not, and its closing mark.
        const auto form_of = [&](std::size_t index) {
            const std::u32string decoded = text::decode(lines[index]);
            const bool capitals = std::none_of(decoded.begin(), decoded.end(), text::is_lower);
            const char mark = lines[index].back() == '.' || lines[index].back() == ':' ? lines[index].back() : ' ';
            return std::string { facts[index].bold ? 'b' : '-', capitals ? 'C' : '-', mark };
        };
        std::map<std::string, std::size_t> lines_per_name;
        std::map<std::string, std::string> form_per_name;
        std::optional<std::size_t> previous;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (lines[index].empty())
                continue;
            const std::optional<std::size_t> before = previous;
            previous = index;
            if (is_direction(index) || set_apart(index))
                continue;
            const auto name = heading_name_candidate(lines[index]);
            if (!name || (before && in_capitals(*before)))
                continue;
            std::size_t after = index + 1;
            while (after < lines.size() && (lines[after].empty() || is_direction(after)))
                ++after;
            if (after == lines.size() || surely_heading(after))
                continue;
            const std::string upper = text::to_upper(*name);
            ++lines_per_name[upper];
            form_per_name.emplace(upper, form_of(index));
        }
        std::set<std::string> names;
        std::map<std::string, std::size_t> headings_per_form;
        for (const auto& [name, count] : lines_per_name) {
            if (count >= 2) {
                names.insert(name);
                headings_per_form[form_per_name[name]] += count;
            }
        }
        // A character who speaks once is a heading too when the line is set in the layout's own speaker form
        // (bold, capitals and a full stop, say), a form its other headings use many times; capitals are required,
        // so a reply in mixed case never is.
        for (const auto& [name, count] : lines_per_name) {
            const std::string& form = form_per_name[name];
            if (count == 1 && form[1] == 'C' && headings_per_form[form] >= 3)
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

    // What the pre-pass learnt about the whole document.
    struct Layout {
        std::set<std::string> heading_names;
        // Upper-cased names of lines that look like a speaker cue in capitals, with the number of such lines.
        std::map<std::string, std::size_t> cue_lines;
    };

    // The line-by-line rewrite. A bracketed cue without a body waits for the lines it applies to; when nothing
    // followed it, it is still written out where it stood, so no line of the script is lost. Directions an
    // edition prints (bracketed or parenthesised lines, lines set in italics) are cues of their own: they never
    // take the words that follow them, and a speaker heading above them still waits for its speech.
    class ScriptWalker {
    public:
        explicit ScriptWalker(Layout layout)
            : m_layout(std::move(layout))
        {
        }
        void walk(const std::string& line, const LineFacts& facts);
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
            if (!name)
                return std::nullopt;
            const std::string upper = text::to_upper(*name);
            if (!m_layout.heading_names.contains(upper) && !m_cast.contains(upper))
                return std::nullopt;
            return title_name(*name);
        }

        // A name in capitals alone on a line is a speaker heading, except in the front matter where a title
        // ("TWELFTH NIGHT") stands once: there it must stand alone twice or be one of the cast.
        bool takes_cue(const std::string& line, const LineFacts& facts) const
        {
            if (!facts.front_matter)
                return true;
            const std::string upper = text::to_upper(collapse_white_space(line));
            const auto found = m_layout.cue_lines.find(upper);
            return m_cast.contains(upper) || (found != m_layout.cue_lines.end() && found->second >= 2);
        }

        // A direction of the edition: a cue of its own, the speaker still waiting.
        void direction(std::string_view words)
        {
            clear_tag();
            m_output.push_back(comment_slide(kStageDirectionLabel, words));
        }

        // Words spoken in the current speech: they take the waiting speaker, if any.
        void spoken(std::string_view words)
        {
            if (m_speaker && takes_pending_speaker(words))
                speak(words);
            else
                unlabelled(words);
        }

        // Words without a speaker. Right under a heading they open a paragraph of their own: the split engine gives
        // a cue without a body the line that follows it, and the heading would take the words off the screen.
        void unlabelled(std::string_view words)
        {
            if (m_heading_at == m_output.size())
                m_output.emplace_back();
            m_output.emplace_back(words);
        }

        bool cast_line(const std::string& line, const LineFacts& facts);

        Layout m_layout;
        std::set<std::string> m_cast;
        // Inside a cast list, and whether it has listed anybody yet.
        bool m_in_cast = false;
        bool m_cast_listed = false;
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
        // The size of the output just after a heading was written.
        std::size_t m_heading_at = std::string::npos;
    };

    // A cast list runs from its heading to the first act or scene heading, speech, direction or paragraph break
    // after its first entry; each entry is a note that is never projected, and gives the names of the cast.
    bool ScriptWalker::cast_line(const std::string& line, const LineFacts& facts)
    {
        if (!m_in_cast)
            return false;
        if (line.empty()) {
            if (m_cast_listed)
                m_in_cast = false;
            return false;
        }
        if (facts.structure_heading || facts.italic_direction || line.starts_with("[") || line.starts_with("(")
            || split_speaker_prefix(line)) {
            m_in_cast = false;
            return false;
        }
        for (auto& name : cast_names(line))
            m_cast.insert(std::move(name));
        m_cast_listed = true;
        m_output.push_back("# " + line);
        return true;
    }

    void ScriptWalker::walk(const std::string& raw_line, const LineFacts& facts)
    {
        const std::string line = text::trim(raw_line);
        if (cast_line(line, facts))
            return;
        if (line.empty()) {
            clear_tag();
            m_output.emplace_back();
            return;
        }
        if (facts.structure_heading || facts.section_title || is_cast_heading(line)) {
            drop_speaker();
            clear_tag();
            m_in_cast = !facts.structure_heading && !facts.section_title;
            m_cast_listed = false;
            m_output.push_back("# " + line);
            m_heading_at = m_output.size();
            return;
        }
        if (auto tag = parse_structured_tag(line)) {
            const bool black = is_black_tag(tag->label);
            // "[Aside] yet, a barful strife!", "[To PORTIA] I hold the world": an edition's direction, then the
            // words, which stay spoken.
            if (!black && is_direction_before_speech(tag->label)) {
                direction(tag->label);
                if (!tag->body.empty())
                    spoken(tag->body);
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
        if (const auto words = parenthesised_direction(line); words && !facts.spoken_parentheses) {
            direction(*words);
            return;
        }
        // A speech may open with a dash ("HAMLET." / "- Sicher beigepackt. -"): a speech is never empty, so under a
        // waiting speaker the line is spoken, not an operator's note.
        if (m_speaker && line.starts_with("- ") && !facts.italic_direction && !facts.plain_direction) {
            speak(line);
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
        if (looks_like_speaker_cue(line) && takes_cue(line, facts)) {
            drop_speaker();
            m_speaker = title_name(line);
            m_terms.insert(*m_speaker);
            clear_tag();
            return;
        }
        // A heading right under another one is taken as that speaker's words ("DORINE." then "Non."): a speech is
        // never empty, and a one-word reply must not vanish as a heading.
        if (!facts.italic_direction && !facts.plain_direction && !m_speaker) {
            if (auto heading = repeated_heading(line)) {
                m_speaker = std::move(heading);
                m_guessed_heading_line = line;
                clear_tag();
                return;
            }
        }
        // A direction set in italics keeps the speaker waiting for the words it stands among.
        if ((facts.italic_direction || facts.plain_direction) && !m_tag) {
            m_output.push_back(comment_slide(kStageDirectionLabel, line));
            return;
        }
        // Before the first act, a line written as a label ("Twelfth Night: Entire Play") is a title, not speech.
        if (facts.front_matter && !m_speaker && !m_tag && looks_like_label(line)) {
            m_output.push_back("# " + line);
            return;
        }
        if (m_speaker && takes_pending_speaker(line)) {
            speak(line);
        } else if (m_tag) {
            m_output.push_back(comment_slide(m_tag->label, line));
            m_tag->produced_cue = true;
        } else {
            unlabelled(line);
        }
    }

    void ScriptWalker::finish()
    {
        clear_tag();
        if (m_speaker && m_guessed_heading_line.empty())
            m_output.push_back(*m_speaker);
        drop_speaker();
    }

    // The facts of every line, from the lines as read (`raw`, indentation kept) and as cleaned (`lines`).
    std::vector<LineFacts> line_facts(const std::vector<std::string>& raw, const std::vector<std::string>& lines,
        ItalicLines italic_lines, bool& speeches_indented)
    {
        std::vector<LineFacts> facts(lines.size());
        std::size_t text_lines = 0;
        std::size_t indented_lines = 0;
        std::optional<std::size_t> first_heading;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            LineFacts& fact = facts[index];
            fact.italic_direction = italic_lines == ItalicLines::stage_directions && is_wholly_italic(raw[index]);
            fact.indented = !raw[index].empty() && (raw[index].front() == ' ' || raw[index].front() == '\t');
            const std::string trimmed = text::trim(raw[index]);
            fact.bold = trimmed.size() > 4 && trimmed.starts_with("**") && trimmed.ends_with("**");
            fact.structure_heading = is_structure_heading(lines[index]);
            if (fact.structure_heading && !first_heading)
                first_heading = index;
            if (!lines[index].empty()) {
                ++text_lines;
                indented_lines += fact.indented ? 1 : 0;
            }
        }
        // Speeches set off by indentation under headings at the margin (plain text as converters write it).
        speeches_indented = indented_lines * 5 > text_lines;
        // Where such text breaks its speeches into lines, no line of a speech is longer than the longest line of
        // its paragraphs of several lines; a paragraph of one longer line is a direction the converter wrote on
        // one line, its italics lost ("A confused noise within: …").
        std::size_t longest_broken_line = 0;
        std::size_t broken_lines = 0;
        for (std::size_t index = 0; speeches_indented && index < lines.size(); ++index) {
            const bool in_paragraph_of_several = !lines[index].empty()
                && ((index > 0 && !lines[index - 1].empty())
                    || (index + 1 < lines.size() && !lines[index + 1].empty()));
            if (in_paragraph_of_several && facts[index].indented) {
                longest_broken_line = std::max(longest_broken_line, text::length(lines[index]));
                ++broken_lines;
            }
        }
        constexpr std::size_t kLinesToKnowTheBreaks = 50;
        constexpr std::size_t kLongestLineOfBrokenSpeech = 100;
        const bool speeches_broken
            = broken_lines >= kLinesToKnowTheBreaks && longest_broken_line <= kLongestLineOfBrokenSpeech;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            LineFacts& fact = facts[index];
            fact.front_matter = first_heading && index < *first_heading;
            if (!speeches_indented || !fact.indented || lines[index].empty())
                continue;
            const bool alone
                = (index == 0 || lines[index - 1].empty()) && (index + 1 == lines.size() || lines[index + 1].empty());
            const std::size_t length = text::length(lines[index]);
            fact.plain_direction = alone && !looks_like_speaker_cue(lines[index])
                && ((length <= 80 && !ends_with_closing_punctuation(lines[index]))
                    || (speeches_broken && length > longest_broken_line));
        }
        for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
            if (is_section_title(lines[index]) && looks_like_speaker_cue(lines[index + 1])) {
                facts[index].section_title = true;
                facts[index + 1].section_title = true;
            }
        }
        // A verse set in parentheses inside a sentence ("Der erste Ausbruch ihres Schreies hätte" / "(Ist ihnen
        // Sterbliches nicht gänzlich fremd)" / "Des Himmels glüh'nde Augen taun gemacht"): the line before ends
        // without a mark, the parentheses close without one, and the sentence goes on below. A direction stands
        // after a sentence or holds one.
        for (std::size_t index = 1; index + 1 < lines.size(); ++index) {
            const std::string& line = lines[index];
            if (lines[index - 1].empty() || lines[index + 1].empty() || !parenthesised_direction(line))
                continue;
            const std::string inner = text::trim(std::string_view(line).substr(1, line.size() - 2));
            facts[index].spoken_parentheses = !ends_with_closing_punctuation(inner)
                && !ends_with_closing_punctuation(lines[index - 1]) && !is_structure_heading(lines[index - 1])
                && !looks_like_speaker_cue(lines[index - 1]) && !heading_name_candidate(lines[index - 1]);
        }
        return facts;
    }

    // Italic lines are directions only outside a speech. A run of italic lines with spoken words right before and
    // after it (a song, a letter read aloud, at least two lines: a direction inside a speech takes one), or
    // standing alone between a speaker heading and the next one (a speech is never empty), is spoken.
    void keep_italic_speech(const std::vector<std::string>& lines, std::vector<LineFacts>& facts,
        const std::set<std::string>& heading_names)
    {
        const auto speaker_heading = [&](std::size_t index) {
            const std::string& line = lines[index];
            if (looks_like_speaker_cue(line))
                return true;
            if (const auto name = heading_name_candidate(line); name && heading_names.contains(text::to_upper(*name)))
                return true;
            const auto prefix = split_speaker_prefix(line);
            return prefix && prefix->body.empty();
        };
        const auto spoken = [&](std::size_t index) {
            const std::string& line = lines[index];
            return !line.empty() && !facts[index].italic_direction && !facts[index].plain_direction
                && !facts[index].structure_heading && !line.starts_with("[")
                && (facts[index].spoken_parentheses || !parenthesised_direction(line)) && !is_meta_line(line)
                && !speaker_heading(index);
        };
        // The neighbours of lines `start` to `end`, over blank lines: the index after the line before, and the
        // line after (`lines.size()` when there is none).
        const auto neighbours = [&](std::size_t start, std::size_t end) {
            std::size_t before = start;
            while (before > 0 && lines[before - 1].empty())
                --before;
            std::size_t after = end + 1;
            while (after < lines.size() && lines[after].empty())
                ++after;
            return std::pair { before, after };
        };
        // A plain-text direction alone between two speaker headings is the whole speech ("Clown" / "Well-a-day
        // that you were, sir" / "MALVOLIO"): a speech is never empty. An entrance or exit stays a direction.
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (!facts[index].plain_direction || names_in_capitals(lines[index]))
                continue;
            const auto [before, after] = neighbours(index, index);
            if (before > 0 && after < lines.size() && speaker_heading(before - 1) && speaker_heading(after))
                facts[index].plain_direction = false;
        }
        for (std::size_t start = 0; start < lines.size();) {
            if (!facts[start].italic_direction) {
                ++start;
                continue;
            }
            // A run goes on over blank lines: web pages and word processors set each verse of a song apart.
            std::size_t end = start;
            for (std::size_t next = start + 1; next < lines.size(); ++next) {
                if (facts[next].italic_direction)
                    end = next;
                else if (!lines[next].empty())
                    break;
            }
            // A run naming a character in capitals or opening with an entrance or exit ("Re-enter ARIEL", "Exit")
            // is a direction wherever it stands.
            bool reads_as_direction = false;
            for (std::size_t index = start; index <= end; ++index)
                reads_as_direction = reads_as_direction || names_in_capitals(lines[index]);
            const auto [before, after] = neighbours(start, end);
            if (before > 0 && after < lines.size() && !reads_as_direction) {
                // The words after the run go on with the same speech: no speaker opens them.
                const bool inside_words
                    = end > start && spoken(before - 1) && spoken(after) && !split_speaker_prefix(lines[after]);
                const bool whole_speech = speaker_heading(before - 1) && speaker_heading(after);
                if (inside_words || whole_speech) {
                    for (std::size_t index = start; index <= end; ++index)
                        facts[index].italic_direction = false;
                }
            }
            start = end + 1;
        }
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

} // namespace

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
    const std::vector<std::string> raw
        = with_inline_directions_apart(with_directions_on_one_line(text::split_lines(clean)), italic_lines);
    std::vector<std::string> lines(raw.size());
    for (std::size_t index = 0; index < raw.size(); ++index)
        lines[index] = strip_rich_markup(raw[index]);
    const std::string full_text = text::join(lines, "\n");

    bool speeches_indented = false;
    std::vector<LineFacts> facts = line_facts(raw, lines, italic_lines, speeches_indented);
    Layout layout;
    layout.heading_names = repeated_heading_names(lines, facts, speeches_indented);
    keep_italic_speech(lines, facts, layout.heading_names);
    for (const auto& line : lines) {
        if (looks_like_speaker_cue(line))
            ++layout.cue_lines[text::to_upper(collapse_white_space(line))];
    }
    ScriptWalker walker(std::move(layout));
    walker.terms() = standalone_name_terms(lines, full_text);
    for (std::size_t index = 0; index < lines.size(); ++index)
        walker.walk(lines[index], facts[index]);
    walker.finish();
    return PreparedScript { text::join(walker.output(), "\n"), sorted_terms(walker.terms()) };
}

} // namespace vormelle
