/*
 * Works out a slide's kind from its original text and converts slides to and from the show
 * controller's parallel lists. Classification runs the text through NormalizedText (trim, peel
 * wrapping emphasis, rewrite a one-line bracket cue into "#" syntax). It then uses LowerPrefix to
 * test the black markers, and finally comment_label_of_normalized to get a label that is compared
 * with the stage-direction and sound lists. slide_from_legacy builds each Slide from the lists at
 * one index and classifies its original again. The *_from_slides functions go the other way,
 * giving one entry per slide in slide order.
 */
#include "core/slides/slide_model.h"

#include "core/text/ignorable.h"
#include "core/text/text.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <utf8proc.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace vormelle {

namespace {

    // Returns a view into `text`, so no allocation happens. After each peel the scan starts again
    // from "***". Example: "**[SON]**" has no "***" at its ends; "**" fits (9 > 4), which leaves
    // "[SON]"; on the next pass nothing fits and the loop ends.
    std::string_view strip_wrapping_emphasis_view(std::string_view text)
    {
        static constexpr std::array<std::string_view, 4> markers { "***", "**", "*", "_" };
        std::string_view result = text::trim_view(text);
        bool changed = true;
        while (changed) {
            changed = false;
            for (const std::string_view marker : markers) {
                // The strict size test needs at least one byte between the two markers. "**" stays
                // whole, and "***" loses one "*" pair and becomes "*".
                if (result.size() > 2 * marker.size() && result.starts_with(marker) && result.ends_with(marker)) {
                    result = text::trim_view(result.substr(marker.size(), result.size() - 2 * marker.size()));
                    changed = true;
                    break;
                }
            }
        }
        return result;
    }

    // Only ASCII bytes pass. Any other byte, including every byte of a multi-byte UTF-8 character,
    // ends the label scan, and the cue is then rejected because no ']' follows.
    bool is_bracket_label_char(char character)
    {
        return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
            || (character >= '0' && character <= '9') || character == ' ' || character == '_' || character == '.'
            || character == '/' || character == '-';
    }

    struct BracketCue {
        std::string_view label;
        std::string_view body;
    };

    // "[LABEL] body" on a single line, `text` already trimmed.
    std::optional<BracketCue> match_bracket_cue(std::string_view text)
    {
        // A cue must be a single line that opens with '['. Any text with a line break is left to
        // the ordinary rules.
        if (text.empty() || text.front() != '[' || text.find('\n') != std::string_view::npos)
            return std::nullopt;
        std::size_t close = 1;
        while (close < text.size() && is_bracket_label_char(text[close]))
            ++close;
        // close == 1 rejects "[]". The label must end exactly at ']', so "[SON) x" or "[Sön] x" do
        // not match. For "[Son] Orage", close is 4, the label is "Son" and the body is "Orage".
        if (close == 1 || close >= text.size() || text[close] != ']')
            return std::nullopt;
        return BracketCue { text.substr(1, close - 1), text::trim_view(text.substr(close + 1)) };
    }

    std::string internal_cue_syntax(const BracketCue& cue)
    {
        // The label holds ASCII only, so upper-casing and blank collapsing work on bytes.
        std::string result = "# ";
        // Blanks are held back and written as one blank only before the next label character. A
        // leading run is dropped (result is still "# "), inner runs shrink to one blank and
        // trailing runs vanish. "[ Son  lointain ]" gives "# SON LOINTAIN".
        bool pending_blank = false;
        for (const char character : cue.label) {
            if (character == ' ') {
                pending_blank = true;
                continue;
            }
            if (pending_blank && result.size() > 2)
                result += ' ';
            pending_blank = false;
            result += (character >= 'a' && character <= 'z') ? static_cast<char>(character - 'a' + 'A') : character;
        }
        if (!cue.body.empty()) {
            result += ": ";
            result += cue.body;
        } else if (result.size() == 2) {
            // "[ ]" has a blank label and no body: "# " would trim to "#" on its next reading and change kind.
            result.pop_back();
        }
        return result;
    }

    // The normalised text, borrowed from the input unless a bracket cue had to be rewritten.
    class NormalizedText {
    public:
        // The cue test uses the emphasis-stripped text, but when no cue matches, the trimmed input
        // is kept with its emphasis. "**[SON]**" becomes "# SON", while "**Bonjour**" stays
        // "**Bonjour**".
        explicit NormalizedText(std::string_view text)
        {
            const std::string_view stripped = strip_wrapping_emphasis_view(text);
            if (const auto cue = match_bracket_cue(stripped)) {
                m_rewritten = internal_cue_syntax(*cue);
                m_view = m_rewritten;
            } else {
                m_view = text::trim_view(text);
            }
        }
        // Copying is deleted because m_view may point into this object's own m_rewritten; a copy's
        // view would still point at the source's buffer.
        NormalizedText(const NormalizedText&) = delete;
        NormalizedText& operator=(const NormalizedText&) = delete;

        std::string_view view() const { return m_view; }

    private:
        std::string m_rewritten;
        std::string_view m_view;
    };

    // Drops one leading '#', cuts at the first ':', upper-cases, then works on code points so that
    // the letter and digit tests see whole characters. Example: "# Son 3b: orage" gives "SON 3B".
    // The run scan stops at index 4 ('3', a digit), the blank before it is skipped, and "SON" is
    // returned.
    std::string comment_label_of_normalized(std::string_view normalized)
    {
        std::string_view rest = normalized;
        if (rest.starts_with('#'))
            rest.remove_prefix(1);
        rest = text::trim_view(rest);
        rest = text::trim_view(rest.substr(0, rest.find(':')));
        const std::u32string label = text::decode(text::to_upper(rest));

        // Drop a trailing cue number such as " 12" or " 3B": blanks, then a run of letters and digits that starts
        // with a digit and reaches the end.
        std::size_t run_start = label.size();
        while (run_start > 0 && (text::is_letter(label[run_start - 1]) || text::is_digit(label[run_start - 1])))
            --run_start;
        // With no trailing letter or digit, or a run that starts with a letter (the whole of
        // "SON3", say), the label stays unchanged.
        if (run_start == label.size() || !text::is_digit(label[run_start]))
            return text::encode(label);
        std::size_t blanks_start = run_start;
        while (blanks_start > 0 && text::is_space(label[blanks_start - 1]))
            --blanks_start;
        // The number must follow at least one blank, so "12" on its own stays "12" rather than
        // becoming empty.
        if (blanks_start == run_start)
            return text::encode(label);
        return text::encode(std::u32string_view(label).substr(0, blanks_start));
    }

    // The first code points of `text` lower-cased, enough to compare with every black marker and prefix.
    struct LowerPrefix {
        // The longest black marker, "[black]" or "# black", is 7 code points. Eight is enough to
        // compare them, and 8 × 4 bytes bounds the fixed buffer, so append never overflows and
        // nothing is allocated.
        static constexpr std::size_t max_code_points = 8;
        std::array<char, max_code_points * 4> bytes {};
        std::size_t size = 0;
        bool whole_text = false;

        explicit LowerPrefix(std::string_view text)
        {
            std::size_t index = 0;
            std::size_t count = 0;
            while (index < text.size() && count < max_code_points) {
                char32_t code_point = text::next_code_point(text, index);
                code_point = code_point < 0x80
                    ? ((code_point >= 'A' && code_point <= 'Z') ? code_point + ('a' - 'A') : code_point)
                    : text::to_lower(code_point);
                append(code_point);
                ++count;
            }
            // whole_text is true only when the entire text fit in the prefix. Only then may an
            // exact match with a marker stand for the whole text.
            whole_text = index >= text.size();
        }

        std::string_view view() const { return { bytes.data(), size }; }

    private:
        void append(char32_t code_point)
        {
            utf8proc_uint8_t buffer[4];
            utf8proc_ssize_t used = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), buffer);
            // utf8proc_encode_char reports zero bytes for a code point it cannot encode. The UTF-8
            // bytes of U+FFFD are written instead, so the prefix keeps one character per code
            // point read.
            if (used <= 0) {
                buffer[0] = 0xEF;
                buffer[1] = 0xBF;
                buffer[2] = 0xBD;
                used = 3;
            }
            for (utf8proc_ssize_t i = 0; i < used; ++i)
                bytes[size++] = static_cast<char>(buffer[i]);
        }
    };

    template <std::size_t N>
    bool label_matches_any(std::string_view label, const std::array<std::string_view, N>& bases)
    {
        for (const std::string_view base : bases) {
            if (label_matches(label, base))
                return true;
        }
        return false;
    }

} // namespace

// The final return covers an enum value outside the listed cases, such as an integer cast to
// SlideType; it reads as "normal".
std::string_view to_string(SlideType type)
{
    switch (type) {
    case SlideType::normal:
        return "normal";
    case SlideType::black:
        return "black";
    case SlideType::comment:
        return "comment";
    case SlideType::sound:
        return "sound";
    case SlideType::didascalie:
        return "didascalie";
    }
    return "normal";
}

// The match is exact and case-sensitive: "Black" gives no type.
std::optional<SlideType> slide_type_from_string(std::string_view value)
{
    for (const SlideType type :
        { SlideType::normal, SlideType::black, SlideType::comment, SlideType::sound, SlideType::didascalie }) {
        if (to_string(type) == value)
            return type;
    }
    return std::nullopt;
}

std::string_view to_string(TranslationStatus status)
{
    switch (status) {
    case TranslationStatus::empty:
        return "empty";
    case TranslationStatus::machine:
        return "machine";
    case TranslationStatus::edited:
        return "edited";
    case TranslationStatus::validated:
        return "validated";
    case TranslationStatus::locked:
        return "locked";
    case TranslationStatus::to_review:
        return "to_review";
    }
    return "empty";
}

std::optional<TranslationStatus> translation_status_from_string(std::string_view value)
{
    for (const TranslationStatus status : all_translation_statuses) {
        if (to_string(status) == value)
            return status;
    }
    return std::nullopt;
}

bool is_valid_translation_status(std::string_view value) { return translation_status_from_string(value).has_value(); }

// Bytes 6 and 8 get the version-4 nibble and the RFC 4122 variant bits. Each byte is then written
// as two lower-case hexadecimal digits, high nibble first, with no hyphens.
std::string new_slide_id()
{
    std::array<unsigned char, 16> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The secure source only fails when the system cannot seed it; an id must still be unique in the show.
        std::random_device device;
        // Each random_device result is cut down to its low byte.
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id(32, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        id[2 * i] = digits[bytes[i] >> 4];
        id[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return id;
}

double seconds_since_epoch()
{
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

// Black slides, cues and notes never count as missing a translation, whatever their translation
// text.
bool Slide::missing_translation_1() const { return type == SlideType::normal && text::is_blank(translation_1); }

bool Slide::missing_translation_2() const { return type == SlideType::normal && text::is_blank(translation_2); }

std::string strip_wrapping_emphasis(std::string_view text) { return std::string(strip_wrapping_emphasis_view(text)); }

std::string normalize_script_marker_line(std::string_view text) { return std::string(NormalizedText(text).view()); }

std::string comment_label(std::string_view text) { return comment_label_of_normalized(NormalizedText(text).view()); }

bool label_matches(std::string_view label, std::string_view base)
{
    return label == base || (label.size() > base.size() && label.starts_with(base) && label[base.size()] == ' ');
}

// The checks run in order, and the first match wins. Empty text is black. Exact black markers are
// tried only when the whole text fit in the prefix. Any text starting with "#black" or "# noir" is
// black. Text without a leading '#' is normal. Otherwise the label decides, and stage directions
// are tried before sound cues. Example: "**[Son 2] Orage**" normalises to "# SON 2: Orage", gets
// the label "SON" and is a sound cue.
SlideType classify_slide_text(std::string_view text)
{
    const NormalizedText normalized(text);
    const std::string_view view = normalized.view();
    if (view.empty())
        return SlideType::black;

    const LowerPrefix lower(view);
    if (lower.whole_text) {
        for (const std::string_view marker : black_markers) {
            if (lower.view() == marker)
                return SlideType::black;
        }
    }
    // This is a prefix test, so "#blackout" and "# noir final" are black too.
    if (lower.view().starts_with("#black") || lower.view().starts_with("# noir"))
        return SlideType::black;

    if (view.front() != '#')
        return SlideType::normal;
    const std::string label = comment_label_of_normalized(view);
    if (label_matches_any(label, stage_direction_labels))
        return SlideType::didascalie;
    if (label_matches_any(label, sound_cue_labels))
        return SlideType::sound;
    return SlideType::comment;
}

bool is_black_slide(std::string_view text) { return classify_slide_text(text) == SlideType::black; }

bool is_comment_slide(std::string_view text)
{
    const SlideType type = classify_slide_text(text);
    return type == SlideType::comment || type == SlideType::didascalie || type == SlideType::sound;
}

bool is_stage_direction_slide(std::string_view text) { return classify_slide_text(text) == SlideType::didascalie; }

bool is_sound_cue_slide(std::string_view text) { return classify_slide_text(text) == SlideType::sound; }

// This works on the raw trimmed text, not the normalised form, so a bracket cue is not rewritten
// here. Without a ':', the text comes back with only its '#' removed: "# Silence" gives "Silence".
// An empty body gives just "[Son]".
std::string comment_projection_text(std::string_view text)
{
    std::string_view rest = text::trim_view(text);
    if (rest.starts_with('#'))
        rest = text::trim_view(rest.substr(1));
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::string(rest);
    const std::string_view label = text::trim_view(rest.substr(0, colon));
    const std::string_view body = text::trim_view(rest.substr(colon + 1));
    std::string result = "[";
    result += label;
    result += ']';
    if (!body.empty()) {
        result += ' ';
        result += body;
    }
    return result;
}

bool slide_requires_translation(std::string_view text)
{
    // Both tests must pass: the text must be dialogue, and is_ignorable must say it cannot be
    // skipped.
    return classify_slide_text(text) == SlideType::normal && !is_ignorable(text);
}

// The unsigned case comes first because is_number_integer is also true for unsigned values.
// Out-of-range values give 0 rather than being clamped.
int font_offset_from_value(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            return number > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(number);
    }
    if (value.is_number_float()) {
        // trunc rounds toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and infinities give 0.
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(number);
    }
    if (value.is_string()) {
        const std::string trimmed = text::trim(value.get<std::string>());
        if (trimmed.empty())
            return 0;
        std::size_t used = 0;
        try {
            // After trimming, the whole string must be consumed: " 3 " gives 3, "3px" gives 0.
            // std::stol throws on non-numeric text or overflow of long, and the catch turns that
            // into 0.
            const long number = std::stol(trimmed, &used, 10);
            if (used != trimmed.size() || number < std::numeric_limits<int>::min()
                || number > std::numeric_limits<int>::max())
                return 0;
            return static_cast<int>(number);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

namespace {

    // A null pointer or a list shorter than `index` gives `fallback`, so absent lists and ragged
    // lists read the same way.
    template <typename T> T element_or(const std::vector<T>* list, std::size_t index, T fallback)
    {
        if (list == nullptr || index >= list->size())
            return fallback;
        return (*list)[index];
    }

    // A stored empty string means no status, whatever the translation says. An unknown or absent
    // stored value is inferred from the translation instead: blank gives empty, anything else
    // gives edited.
    TranslationStatus status_from_stored(
        const std::vector<std::string>* statuses, std::size_t index, const std::string& translation)
    {
        if (statuses != nullptr && index < statuses->size()) {
            const std::string& stored = (*statuses)[index];
            if (stored.empty())
                return TranslationStatus::empty;
            if (const auto status = translation_status_from_string(stored))
                return *status;
        }
        return text::is_blank(translation) ? TranslationStatus::empty : TranslationStatus::edited;
    }

} // namespace

Slide slide_from_legacy(std::size_t index, const LegacySlideLists& lists)
{
    Slide slide;
    const std::string stored_id = element_or<std::string>(lists.ids, index, {});
    // A blank stored id leaves the fresh id the Slide was given when it was built.
    if (!text::is_blank(stored_id))
        slide.id = stored_id;
    slide.original = element_or<std::string>(lists.originals, index, {});
    slide.translation_1 = element_or<std::string>(lists.translations, index, {});
    slide.translation_2 = element_or<std::string>(lists.secondary_translations, index, {});
    slide.comment = element_or<std::string>(lists.comments, index, {});
    slide.type = classify_slide_text(slide.original);
    // A set<int> cannot hold an index beyond int's range, so such an index is unpinned without a
    // narrowing cast.
    slide.pinned = lists.pins != nullptr && index <= static_cast<std::size_t>(std::numeric_limits<int>::max())
        && lists.pins->contains(static_cast<int>(index));
    // Only dialogue and black slides are marked visible in live output; cues and notes are not.
    slide.visible_in_live = slide.type == SlideType::normal || slide.type == SlideType::black;
    slide.status_translation_1 = status_from_stored(lists.status_1, index, slide.translation_1);
    slide.status_translation_2 = status_from_stored(lists.status_2, index, slide.translation_2);
    slide.slide_font_size_offset = element_or<int>(lists.font_offsets, index, 0);
    slide.metadata.legacy_index = index;
    return slide;
}

std::vector<Slide> slides_from_legacy(const LegacySlideLists& lists)
{
    std::vector<Slide> slides;
    // The slide count comes from the originals alone. Entries that other lists hold beyond it are
    // ignored, and shorter lists fall back through element_or.
    const std::size_t count = lists.originals == nullptr ? 0 : lists.originals->size();
    slides.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        slides.push_back(slide_from_legacy(index, lists));
    return slides;
}

LegacyTextLists legacy_from_slides(const std::vector<Slide>& slides)
{
    LegacyTextLists lists;
    for (std::size_t index = 0; index < slides.size(); ++index) {
        const Slide& slide = slides[index];
        lists.originals.push_back(slide.original);
        lists.translations_1.push_back(slide.translation_1);
        lists.translations_2.push_back(slide.translation_2);
        lists.comments.push_back(slide.comment);
        if (slide.pinned)
            lists.pinned_indexes.push_back(static_cast<int>(index));
    }
    return lists;
}

std::vector<std::string> slide_ids_from_slides(const std::vector<Slide>& slides)
{
    std::vector<std::string> ids;
    ids.reserve(slides.size());
    for (const Slide& slide : slides)
        ids.push_back(slide.id);
    return ids;
}

std::pair<std::vector<std::string>, std::vector<std::string>> translation_statuses_from_slides(
    const std::vector<Slide>& slides)
{
    std::pair<std::vector<std::string>, std::vector<std::string>> statuses;
    for (const Slide& slide : slides) {
        // Statuses are written as their stored strings, so translation_status_from_string reads
        // them back.
        statuses.first.emplace_back(to_string(slide.status_translation_1));
        statuses.second.emplace_back(to_string(slide.status_translation_2));
    }
    return statuses;
}

std::vector<int> font_offsets_from_slides(const std::vector<Slide>& slides)
{
    std::vector<int> offsets;
    offsets.reserve(slides.size());
    for (const Slide& slide : slides)
        offsets.push_back(slide.slide_font_size_offset);
    return offsets;
}

} // namespace vormelle
