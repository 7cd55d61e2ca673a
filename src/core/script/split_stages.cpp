/*
 * Provides the stages that split_subtitles chains together to turn script text into slides.
 * source_lines breaks the text into paragraphs, cuts them before quoted dashes, and normalises
 * each piece so that lone speaker and cue labels are joined to the line they introduce.
 * line_candidates cuts each line into candidates. Cues and dialogue parts are marked protected so
 * they stay alone. pack_candidates joins unprotected candidates up to the target, and
 * merge_orphans, avoid_weak_connector_starts and attach_ellipsis_slides then adjust the finished
 * slide list. All lengths are counted in code points.
 */
#include "core/script/split_stages.h"

#include "core/script/split_engine.h"
#include "core/script/split_text_rules.h"
#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <optional>

namespace vormelle::split_stages {

using split_rules::join;

namespace {

    // Returned as long long so that sums such as length + 1 + length stay signed and cannot
    // overflow int.
    long long length_of(std::string_view text) { return static_cast<long long>(text::length(text)); }

    // Pieces of a paragraph that begin just before each hyphen directly followed by a double quote.
    std::vector<std::string> cut_before_quoted_dashes(std::string_view paragraph)
    {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        // The search starts at 1, so a paragraph that opens with -" does not yield an empty first
        // piece. Example: a -"b" -"c" gives the pieces "a ", -"b" and -"c".
        for (std::size_t at = paragraph.find("-\"", 1); at != std::string_view::npos;
             at = paragraph.find("-\"", at + 1)) {
            pieces.emplace_back(paragraph.substr(start, at - start));
            start = at;
        }
        pieces.emplace_back(paragraph.substr(start));
        return pieces;
    }

    bool is_cut_mark(char32_t code_point)
    {
        return code_point == U',' || code_point == U':' || code_point == U';' || code_point == U'\u2013'
            || code_point == U'\u2014';
    }

    // Pieces ending just after every ",", ":", ";", "–" and "—", trimmed, empty ones dropped.
    std::vector<std::string> cut_after_marks(std::string_view text)
    {
        const std::u32string code_points = text::decode(text);
        std::vector<std::string> pieces;
        std::size_t start = 0;
        // The loop runs one step past the end, so the text after the last mark is emitted as the
        // final piece. Example: "Oui, non; peut-être" gives "Oui,", "non;" and "peut-être",
        // because a plain hyphen is not a mark.
        for (std::size_t index = 0; index <= code_points.size(); ++index) {
            if (index < code_points.size() && !is_cut_mark(code_points[index]))
                continue;
            const std::size_t end = std::min(index + 1, code_points.size());
            std::string piece = text::trim(text::encode(std::u32string_view(code_points).substr(start, end - start)));
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            start = end;
        }
        return pieces;
    }

    // Trims each piece and drops those that become empty.
    std::vector<std::string> trimmed_non_empty(const std::vector<std::string>& pieces)
    {
        std::vector<std::string> result;
        for (const auto& piece : pieces) {
            std::string trimmed = text::trim(piece);
            if (!trimmed.empty())
                result.push_back(std::move(trimmed));
        }
        return result;
    }

    // Removes trailing white space looking only at the end, so appending to a long slide stays cheap.
    void strip_trailing_space(std::string& text)
    {
        std::size_t end = text.size();
        bool removed = true;
        while (removed && end > 0) {
            removed = false;
            // Each round tries the last one, two and three bytes as a single code point. The first
            // that decodes to one space character is removed and the scan repeats, so the cost
            // grows only with the trailing run, not with the whole text.
            for (std::size_t size = 1; size <= 3 && size <= end; ++size) {
                const std::string_view last = std::string_view(text).substr(end - size, size);
                if (text::is_valid_utf8(last) && text::length(last) == 1 && text::is_space(text::decode(last)[0])) {
                    end -= size;
                    removed = true;
                    break;
                }
            }
        }
        text.erase(end);
    }

    // Counts a word only at its first word character. Example: "qu'il dit" gives two word starts,
    // q and d.
    bool is_word_start(const std::u32string& code_points, std::size_t index)
    {
        if (!text::is_word_char(code_points[index]))
            return false;
        if (index > 0 && text::is_word_char(code_points[index - 1]))
            return false;
        // A word continues over one apostrophe: "l'homme" is one word.
        return !(index >= 2 && code_points[index - 1] == U'\'' && text::is_word_char(code_points[index - 2]));
    }

    struct HeadAndTail {
        std::string head;
        std::string tail;
    };

    // The first place just after a ",", ";", ":", "—" or "–" that leaves a head of at least two words and a
    // non-blank tail. One pass: a head ends on a mark, so its words are the words begun before the mark.
    std::optional<HeadAndTail> first_cut_point(std::string_view slide)
    {
        const std::u32string code_points = text::decode(slide);
        // The cut must fall before the last non-space character, which guarantees a non-blank
        // tail. A mark at the very end, as in "and then,", never qualifies.
        std::size_t last_non_space = std::u32string::npos;
        for (std::size_t index = 0; index < code_points.size(); ++index) {
            if (!text::is_space(code_points[index]))
                last_non_space = index;
        }
        std::size_t words = 0;
        for (std::size_t index = 0; index < code_points.size(); ++index) {
            if (is_word_start(code_points, index))
                ++words;
            // Example: in "and then, the door opened" the comma comes after two words, so the head
            // is "and then," and the tail is "the door opened". "Yes, and it fell" has only one
            // word before its comma and is not cut there.
            if (!is_cut_mark(code_points[index]) || words < 2 || last_non_space == std::u32string::npos
                || index >= last_non_space)
                continue;
            const std::u32string_view view(code_points);
            return HeadAndTail { text::trim(text::encode(view.substr(0, index + 1))),
                text::trim(text::encode(view.substr(index + 1))) };
        }
        return std::nullopt;
    }

    // Measured against the slide maximum, not the target.
    bool fits(std::string_view text, const SplitSettings& settings)
    {
        return length_of(text) <= settings.max_total_chars();
    }

    // A cut inside a line must not leave a piece that opens with what reads as a speaker's label: "Verleumdungen,
    // Herr: denn …" cut after the comma would show "Herr" as a new speaker. The label-like words go back to the
    // piece before when they fit there; otherwise the last word of the piece before comes along, so the piece no
    // longer begins with them.
    void keep_label_shapes_inside(std::vector<std::string>& parts, const SplitSettings& settings)
    {
        for (std::size_t index = 1; index < parts.size(); ++index) {
            std::string& part = parts[index];
            if (!is_speaker_prefixed(part))
                continue;
            std::string& before = parts[index - 1];
            const std::size_t colon = part.find(':');
            std::string joined = join(before, std::string_view(part).substr(0, colon + 1));
            std::string tail = text::trim(std::string_view(part).substr(colon + 1));
            // The label is moved back only if the joined piece fits a slide and the piece keeps
            // some text. Example: "Verleumdungen," and "Herr: denn …" become "Verleumdungen,
            // Herr:" and "denn …".
            if (fits(joined, settings) && !tail.empty()) {
                before = std::move(joined);
                part = std::move(tail);
                continue;
            }
            // A piece before with no space has no last word to lend, so the pair is left as it is.
            const std::size_t space = before.find_last_of(' ');
            if (space == std::string::npos)
                continue;
            part = join(std::string_view(before).substr(space + 1), part);
            before = text::trim(std::string_view(before).substr(0, space));
        }
    }

} // namespace

// Handles at most one pending label at a time, because each branch that sets a label first emits
// the pending one. A cue C followed by a non-dialogue line L becomes "C: L". A lone speaker label
// S followed by L becomes "S L". A label with nothing after it in the piece is emitted alone at
// the end.
std::vector<std::string> normalized_lines(std::string_view piece)
{
    // Normalised lines are never empty, so an empty slot is one with nothing pending.
    std::vector<std::string> lines;
    std::string speaker_label;
    std::string cue;
    const auto emit_pending = [&] {
        if (!speaker_label.empty())
            lines.push_back(std::move(speaker_label));
        if (!cue.empty())
            lines.push_back(std::move(cue));
        speaker_label.clear();
        cue.clear();
    };
    for (const auto& raw : text::split_lines(piece)) {
        std::string line = text::trim(normalize_script_marker_line(raw));
        if (line.empty())
            continue;
        // A "#" line that already has a colon carries its own body, and a black marker stands
        // alone, so only a bare "#" cue waits for a body.
        if (line.starts_with("#")) {
            emit_pending();
            // A black marker is a whole slide: it never takes the next line as its body, which would hide that
            // line in the black slide.
            if (line.find(':') == std::string::npos && !is_black_slide(line))
                cue = std::move(line);
            else
                lines.push_back(std::move(line));
        } else if (split_rules::is_speaker_label_alone(line)) {
            emit_pending();
            speaker_label = std::move(line);
        } else if (!cue.empty()) {
            // A spoken line stays dialogue: a pending cue label goes out alone before it, as it does before a
            // speaker label.
            if (is_dialogue_line(line)) {
                emit_pending();
                lines.push_back(std::move(line));
            } else {
                lines.push_back(cue + ": " + line);
                cue.clear();
            }
        } else if (!speaker_label.empty()) {
            lines.push_back(speaker_label + " " + line);
            speaker_label.clear();
        } else {
            lines.push_back(std::move(line));
        }
    }
    emit_pending();
    return lines;
}

// normalized_lines runs separately on each piece, so a pending label never crosses a paragraph
// break or a cut before a quoted dash.
std::vector<std::string> source_lines(std::string_view text)
{
    static const UnicodeRegex paragraph_break("\\n\\s*\\n");
    std::vector<std::string> lines;
    for (const auto& raw_paragraph : paragraph_break.split(text::trim(text))) {
        const std::string paragraph = text::trim(raw_paragraph);
        if (paragraph.empty())
            continue;
        for (const auto& piece : cut_before_quoted_dashes(paragraph)) {
            if (text::is_blank(piece))
                continue;
            for (auto& line : normalized_lines(piece))
                lines.push_back(std::move(line));
        }
    }
    return lines;
}

// Greedy packing of whole words: a chunk closes when the next word would exceed the maximum, or
// when the chunk has already reached the target. Words are never cut, so a word longer than the
// maximum forms a chunk of its own. Example with target 10 and maximum 20: "aaaa bbbb cccc dd"
// gives "aaaa bbbb cccc" (14) and "dd", because the target is checked before a word is added.
std::vector<std::string> chunk_words(std::string_view text, const SplitSettings& settings)
{
    const long long total = settings.max_total_chars();
    const long long target = settings.target_chars();
    std::vector<std::string> chunks;
    std::string chunk;
    long long chunk_length = 0;
    for (auto& word : text::split_whitespace(text)) {
        const long long word_length = length_of(word);
        if (!chunk.empty() && (chunk_length + 1 + word_length > total || chunk_length >= target)) {
            chunks.push_back(std::move(chunk));
            chunk = std::move(word);
            chunk_length = word_length;
        } else if (chunk.empty()) {
            chunk = std::move(word);
            chunk_length = word_length;
        } else {
            chunk += ' ';
            chunk += word;
            chunk_length += 1 + word_length;
        }
    }
    if (!chunk.empty())
        chunks.push_back(std::move(chunk));
    return chunks;
}

// Joins pieces with single spaces while the result stays within the target. Example with target
// 54: a current 40-character slide and a 20-character piece would reach 61, so the piece starts a
// new slide. A piece longer than the maximum ends the current slide and is cut into word chunks of
// its own.
std::vector<std::string> build_from_pieces(const std::vector<std::string>& pieces, const SplitSettings& settings)
{
    const long long total = settings.max_total_chars();
    const long long target = settings.target_chars();
    std::vector<std::string> slides;
    std::string current;
    long long current_length = 0;
    for (const auto& raw_piece : pieces) {
        std::string piece = text::trim(raw_piece);
        if (piece.empty())
            continue;
        const long long piece_length = length_of(piece);
        if (piece_length > total) {
            if (!current.empty())
                slides.push_back(std::move(current));
            current.clear();
            current_length = 0;
            for (auto& chunk : chunk_words(piece, settings))
                slides.push_back(std::move(chunk));
        } else if (!current.empty() && current_length + 1 + piece_length > target) {
            slides.push_back(std::move(current));
            current = std::move(piece);
            current_length = piece_length;
        } else if (current.empty()) {
            current = std::move(piece);
            current_length = piece_length;
        } else {
            current += ' ';
            current += piece;
            current_length += 1 + piece_length;
        }
    }
    if (!current.empty())
        slides.push_back(std::move(current));
    return slides;
}

// Tries cuts from the most to the least natural: text within the target stays whole, then cuts
// after punctuation marks (only when punctuation_priority is set), then cuts before a conjunction,
// then plain word chunks. Each stage is used only if it yields more than one piece.
std::vector<std::string> split_long_text(std::string_view text, const SplitSettings& settings)
{
    // Whole words only: the white space before the word is the cut, and it must be a whole run so that a long
    // run of blanks is scanned once.
    static const UnicodeRegex conjunction_break(
        "(?<!\\s)\\s++(?=(?:and|but|or|because|so|then)\\b)", RegexCase::insensitive);
    const std::string trimmed = text::trim(text);
    if (trimmed.empty())
        return {};
    if (length_of(trimmed) <= settings.target_chars())
        return { trimmed };
    if (settings.punctuation_priority) {
        const auto pieces = cut_after_marks(trimmed);
        if (pieces.size() > 1)
            return build_from_pieces(pieces, settings);
    }
    const auto parts = trimmed_non_empty(conjunction_break.split(trimmed));
    if (parts.size() > 1)
        return build_from_pieces(parts, settings);
    return chunk_words(trimmed, settings);
}

std::vector<std::string> split_dialogue_line(std::string_view line, const SplitSettings& settings)
{
    const std::string trimmed = text::trim(line);
    const long long total = settings.max_total_chars();
    if (length_of(trimmed) <= total)
        return { trimmed };
    // A length of 0 means no speaker prefix was recognised, as with a line opening with a dash.
    // Such a line is cut like plain text.
    const long long prefix_length = static_cast<long long>(split_rules::speaker_prefix_length(trimmed));
    if (prefix_length == 0)
        return split_long_text(trimmed, settings);

    // The space left after the prefix and one separating blank. Example: maximum 80, target 54 and
    // a six-character prefix give a budget of 73 and a first target of min(73, 54 − 6 − 1) = 47.
    const long long budget = std::max(1LL, total - prefix_length - 1);
    const long long first_target = std::max(1LL, std::min(budget, settings.target_chars() - prefix_length - 1));
    SplitSettingsOverrides reduced;
    reduced.max_chars_per_line = static_cast<int>(budget);
    reduced.max_lines = 1;
    reduced.target_chars_per_slide = static_cast<int>(first_target);
    const std::string prefix = text::slice(trimmed, 0, static_cast<std::size_t>(prefix_length));
    const std::string rest = text::trim_left(text::slice(trimmed, static_cast<std::size_t>(prefix_length)));
    // The reduced one-line settings apply to every part, not only to the first one that carries
    // the prefix.
    std::vector<std::string> parts = split_long_text(rest, settings.with_overrides(reduced));
    if (parts.empty())
        return { prefix };
    parts.front() = prefix + " " + parts.front();
    return parts;
}

std::vector<Candidate> line_candidates(std::string_view line, const SplitSettings& settings, std::size_t source_line)
{
    // The look-behind keeps ".", "!", "?" or "…" with its sentence. Only the white space after it
    // is the cut.
    static const UnicodeRegex sentence_break("(?<=[.!?\\x{2026}])\\s+");
    const std::string trimmed = text::trim(line);
    std::vector<Candidate> candidates;
    if (trimmed.empty())
        return candidates;
    // A cue becomes one protected candidate and is never cut, whatever its length.
    if (is_comment_or_cue(trimmed)) {
        candidates.push_back({ trimmed, true, source_line });
        return candidates;
    }
    // Every part of a dialogue line is protected, so pack_candidates keeps each part on a slide of
    // its own.
    if (settings.preserve_dialogue_lines && is_dialogue_line(trimmed)) {
        std::vector<std::string> parts = split_dialogue_line(trimmed, settings);
        keep_label_shapes_inside(parts, settings);
        for (auto& part : parts) {
            if (!text::is_blank(part))
                candidates.push_back({ std::move(part), true, source_line });
        }
        return candidates;
    }
    std::vector<std::string> parts;
    // Sentences are cut one at a time, so no candidate spans two sentences. pack_candidates may
    // still put short sentences back together on one slide.
    for (const auto& sentence : trimmed_non_empty(sentence_break.split(trimmed))) {
        for (auto& part : split_long_text(sentence, settings))
            parts.push_back(std::move(part));
    }
    keep_label_shapes_inside(parts, settings);
    for (auto& part : parts) {
        if (!part.empty())
            candidates.push_back({ std::move(part), false, source_line });
    }
    return candidates;
}

// Greedy packing that carries the source line of the slide being built, so that the dialogue rule
// can tell candidates from different lines apart. start pushes the slide in progress, if any, and
// opens a new one; start({}, 0, 0) only flushes.
std::vector<std::string> pack_candidates(const std::vector<Candidate>& candidates, const SplitSettings& settings)
{
    const long long total = settings.max_total_chars();
    const long long target = settings.target_chars();
    std::vector<std::string> slides;
    std::string current;
    long long current_length = 0;
    std::size_t current_line = 0;
    const auto start = [&](std::string text, long long length, std::size_t line) {
        if (!current.empty())
            slides.push_back(std::move(current));
        current = std::move(text);
        current_length = length;
        current_line = line;
    };
    for (const auto& candidate : candidates) {
        std::string text = text::trim(candidate.text);
        if (text.empty())
            continue;
        const long long length = length_of(text);
        if (candidate.is_protected) {
            start({}, 0, 0);
            slides.push_back(std::move(text));
            continue;
        }
        if (current.empty()) {
            start(std::move(text), length, candidate.source_line);
            continue;
        }
        // Applies only across source lines: a beat or a dialogue line on either side of a line
        // change always ends the slide.
        const bool closes_next_to_dialogue = candidate.source_line != current_line && settings.preserve_dialogue_lines
            && (is_dramatic_beat(current) || is_dialogue_line(current) || is_dramatic_beat(text)
                || is_dialogue_line(text));
        const long long joined_length = current_length + 1 + length;
        // Example with target 54 and soft minimum 14: a 20-character slide followed by a
        // 40-character candidate would reach 61 and closes. A 10-character slide takes the same
        // candidate as long as the join stays within the maximum.
        const bool closes_at_target = settings.split_before_max && joined_length > target
            && (current_length >= settings.soft_min_chars_per_slide || is_dramatic_beat(current)
                || is_dialogue_line(current));
        if (closes_next_to_dialogue || split_rules::should_split_for_sentence_rhythm(current, text, settings)
            || joined_length > total || closes_at_target) {
            start(std::move(text), length, candidate.source_line);
        } else {
            current += ' ';
            current += text;
            current_length = joined_length;
        }
    }
    // Flushes the last slide.
    start({}, 0, 0);
    return slides;
}

std::vector<std::string> merge_orphans(const std::vector<std::string>& slides, const SplitSettings& settings)
{
    // Example with the theatre defaults: max(14, 12) = 14 characters, so "He left." (8 characters)
    // is tiny even though it reaches the word minimum only if it has 3 words.
    const long long tiny_chars = std::max(settings.soft_min_chars_per_slide, settings.orphan_min_chars);
    const long long tiny_words = settings.orphan_min_words;
    const auto takes_orphan
        = [](const std::string& neighbour) { return !is_comment_or_cue(neighbour) && !is_dialogue_line(neighbour); };
    std::vector<std::string> output;
    for (std::size_t index = 0; index < slides.size(); ++index) {
        const std::string& slide = slides[index];
        const bool tiny
            = length_of(slide) < tiny_chars || static_cast<long long>(split_rules::word_count(slide)) < tiny_words;
        // Cues, dialogue lines and dramatic beats stay on their own slides, however short they
        // are.
        const bool is_protected = is_comment_or_cue(slide) || is_dialogue_line(slide) || is_dramatic_beat(slide);
        if (tiny && !is_protected) {
            // The previous slide is preferred, then the next one. Neither may be a cue or a
            // dialogue line, and the joined text must fit a slide.
            if (!output.empty() && takes_orphan(output.back())) {
                std::string joined = join(output.back(), slide);
                if (fits(joined, settings)) {
                    output.back() = std::move(joined);
                    continue;
                }
            }
            if (index + 1 < slides.size() && takes_orphan(slides[index + 1])) {
                std::string joined = join(slide, slides[index + 1]);
                if (fits(joined, settings)) {
                    output.push_back(std::move(joined));
                    // The next slide has been consumed by the merge, so it is skipped. It is not
                    // tested for being tiny itself.
                    ++index;
                    continue;
                }
            }
        }
        output.push_back(slide);
    }
    return output;
}

// A slide that opens with a weak connector is first joined whole to the previous slide. If that
// would not fit, only its head up to the first qualifying cut moves back and the tail stays.
// Example: "She waited" and "and then, the door opened" become "She waited and then," and "the
// door opened" when that fits.
std::vector<std::string> avoid_weak_connector_starts(
    const std::vector<std::string>& slides, const SplitSettings& settings)
{
    std::vector<std::string> output;
    for (const auto& slide : slides) {
        const bool movable = !output.empty() && split_rules::has_weak_connector_start(slide)
            && !is_comment_or_cue(slide) && !is_dialogue_line(slide) && !is_dramatic_beat(slide)
            && !is_comment_or_cue(output.back());
        if (movable) {
            std::string joined = join(output.back(), slide);
            if (fits(joined, settings)) {
                output.back() = std::move(joined);
                continue;
            }
            if (const auto cut = first_cut_point(slide)) {
                std::string joined_head = join(output.back(), cut->head);
                if (fits(joined_head, settings)) {
                    output.back() = std::move(joined_head);
                    output.push_back(cut->tail);
                    continue;
                }
            }
        }
        output.push_back(slide);
    }
    return output;
}

// A slide that is exactly "..." becomes a single "…" character at the end of the previous slide,
// with no space trail between them. A slide that merely begins with "..." is appended after a
// space. Either kind stays a slide of its own when nothing comes before it.
std::vector<std::string> attach_ellipsis_slides(const std::vector<std::string>& slides)
{
    std::vector<std::string> output;
    for (const auto& raw : slides) {
        std::string slide = text::trim(raw);
        if (!output.empty() && slide == "...") {
            strip_trailing_space(output.back());
            output.back() += " \u2026";
        } else if (!output.empty() && slide.starts_with("...")) {
            output.back() += ' ';
            output.back() += slide;
        } else {
            output.push_back(std::move(slide));
        }
    }
    return output;
}

} // namespace vormelle::split_stages
