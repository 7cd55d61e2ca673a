/*
 * Text tests the split stages use to classify a line: a speaker prefix such as "MARIE:", a
 * dialogue line, a comment or cue, a dramatic beat, plus counts of words, sentence ends, weak
 * connectors and joining. The two speaker patterns share the macros for the capital and the name
 * characters, which are undefined at the end of the file. should_split_for_sentence_rhythm builds
 * on is_short_rhythm_sentence, which combines the cue, connector, sentence-end and word-count
 * tests.
 */
#include "core/script/split_text_rules.h"

#include "core/script/split_engine.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <array>

namespace vormelle {

namespace {

    // Upper-case letters and name characters as speaker prefixes are written.
#define VORMELLE_UPPER "A-Z\\x{C0}-\\x{D6}\\x{D8}-\\x{DE}"
#define VORMELLE_NAME "A-Za-z\\x{C0}-\\x{F6}\\x{F8}-\\x{FF}' .\\-"

    const UnicodeRegex& speaker_prefix_pattern()
    {
        // A capital, up to 40 name characters, a colon, then at least one white space and one more
        // character: "MARIE: Bonjour" matches, while "MARIE:" alone or "MARIE:Bonjour" does not.
        static const UnicodeRegex pattern("^[" VORMELLE_UPPER "][" VORMELLE_NAME "]{0,40}:\\s+.+");
        return pattern;
    }

} // namespace

bool is_speaker_prefixed(std::string_view text) { return speaker_prefix_pattern().found_in(text); }

bool is_dialogue_line(std::string_view text)
{
    // A leading dash, optional white space, then a word character: "- Oui" counts, while a lone
    // "-" or "--" does not.
    static const UnicodeRegex dash_line("^[-\\x{2013}]\\s*\\w");
    const std::string trimmed = text::trim(text);
    return is_speaker_prefixed(trimmed) || dash_line.found_in(trimmed);
}

bool is_comment_or_cue(std::string_view text)
{
    const std::string trimmed = text::trim(text);
    // Anything starting with "#" is a comment; the other markers must match the whole lowered
    // text, so "[BLACK]" is a cue and "[black] scene" is not.
    if (trimmed.starts_with("#"))
        return true;
    static constexpr std::array<std::string_view, 6> markers { "\u2026", "...", "///", "#black", "# black", "[black]" };
    const std::string lower = text::to_lower(trimmed);
    return std::find(markers.begin(), markers.end(), lower) != markers.end();
}

bool is_dramatic_beat(std::string_view text)
{
    static constexpr std::array<std::string_view, 11> beats { "me?", "no.", "now?", "who?", "why?", "yes.", "what?",
        "when?", "never.", "where?", "always." };
    const std::string lower = text::to_lower(text::trim(text));
    if (std::find(beats.begin(), beats.end(), lower) != beats.end())
        return true;
    // Beyond the listed words, any text of at most three words that ends a sentence is a beat:
    // "Get out!" has two words and ends with "!".
    return split_rules::word_count(lower) <= 3 && split_rules::ends_sentence(lower);
}

namespace split_rules {

    std::size_t word_count(std::string_view text)
    {
        const std::u32string code_points = text::decode(text);
        std::size_t count = 0;
        std::size_t index = 0;
        while (index < code_points.size()) {
            if (!text::is_word_char(code_points[index])) {
                ++index;
                continue;
            }
            ++count;
            while (true) {
                while (index < code_points.size() && text::is_word_char(code_points[index]))
                    ++index;
                // Only the ASCII apostrophe followed by a word character joins two runs: "l'homme"
                // is one word, "dogs' bone" is two.
                if (index + 1 < code_points.size() && code_points[index] == U'\''
                    && text::is_word_char(code_points[index + 1]))
                    ++index;
                else
                    break;
            }
        }
        return count;
    }

    bool ends_sentence(std::string_view text)
    {
        const std::string trimmed = text::trim_right(text);
        return trimmed.ends_with(".") || trimmed.ends_with("!") || trimmed.ends_with("?")
            || trimmed.ends_with("\u2026");
    }

    bool has_weak_connector_start(std::string_view text)
    {
        // The \b keeps "so" from matching "soon" and "or" from matching "order"; case is ignored,
        // so "And then" counts.
        static const UnicodeRegex pattern("^(?:and|but|or|because|so|then|while|when)\\b", RegexCase::insensitive);
        return pattern.found_in(text::trim(text));
    }

    bool is_speaker_label_alone(std::string_view text)
    {
        static const UnicodeRegex pattern("^[" VORMELLE_UPPER "][" VORMELLE_NAME "]{0,40}:\\s*\\z");
        return pattern.found_in(text);
    }

    std::size_t speaker_prefix_length(std::string_view text)
    {
        if (!is_speaker_prefixed(text))
            return 0;
        // The first colon ends the label, since the name characters exclude it: for "MARIE: Oui"
        // the label has 5 code points, so 6 is returned.
        return text::length(text.substr(0, text.find(':'))) + 1;
    }

    bool is_short_rhythm_sentence(std::string_view text)
    {
        const std::string trimmed = text::trim(text);
        if (trimmed.empty() || is_comment_or_cue(trimmed) || has_weak_connector_start(trimmed)
            || !ends_sentence(trimmed))
            return false;
        return word_count(trimmed) <= 4 || text::length(trimmed) <= 28;
    }

    bool should_split_for_sentence_rhythm(std::string_view left, std::string_view right, const SplitSettings& settings)
    {
        if (settings.profile != kDefaultSplitProfile)
            return false;
        if (is_comment_or_cue(left) || is_comment_or_cue(right) || has_weak_connector_start(right))
            return false;
        // Two cases: a short sentence in progress is closed when the next text also ends a
        // sentence, or a short next sentence is kept apart once the slide in progress reaches
        // soft_min_chars_per_slide code points (a negative minimum counts as 0).
        if (is_short_rhythm_sentence(left) && ends_sentence(right))
            return true;
        return is_short_rhythm_sentence(right)
            && text::length(text::trim(left))
            >= static_cast<std::size_t>(std::max(0, settings.soft_min_chars_per_slide));
    }

    std::string join(std::string_view left, std::string_view right)
    {
        // The outer trim drops the joining space when either side is empty: join("", " x") gives
        // "x".
        return text::trim(text::trim_right(left) + " " + text::trim_left(right));
    }

} // namespace split_rules

#undef VORMELLE_UPPER
#undef VORMELLE_NAME

} // namespace vormelle
