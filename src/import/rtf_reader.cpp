// RTF: our own scanner over the decoded text. It keeps only what a script needs: paragraph and line breaks,
// table cells, tabs, italic and bold (and their reset by \plain), dashes and escaped characters; header tables,
// pictures, objects and ignorable destinations are skipped.

#include "core/app/logging.h"
#include "core/text/escaping.h"
#include "core/text/text.h"
#include "import/byte_decoding.h"
#include "import/document_readers.h"
#include "import/text_chunks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vormelle::document_import {

namespace {

    // Groups opened by one of these words hold no document text.
    constexpr std::array<std::string_view, 6> kSkippedDestinations
        = { "info", "pict", "object", "fonttbl", "colortbl", "stylesheet" };

    struct GroupState {
        Emphasis emphasis;
        bool skipping = false;
        // How many fallback characters follow each \u character (\ucN); scoped to the group like the flags.
        long fallback_length = 1;
    };

    bool is_ascii_letter(char character)
    {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    }

    bool is_ascii_digit(char character) { return character >= '0' && character <= '9'; }

    // Bytes of the UTF-8 sequence that starts with `lead` (the decoded text is always well-formed).
    std::size_t sequence_length(char lead)
    {
        const auto byte = static_cast<unsigned char>(lead);
        if (byte < 0x80)
            return 1;
        if (byte >= 0xF0)
            return 4;
        if (byte >= 0xE0)
            return 3;
        return 2;
    }

    class RtfScanner {
    public:
        explicit RtfScanner(std::string_view text)
            : m_text(text)
        {
        }

        std::vector<Chunk> scan()
        {
            while (m_position < m_text.size()) {
                const char character = m_text[m_position];
                if (character == '{')
                    open_group();
                else if (character == '}')
                    close_group();
                else if (character == '\\') {
                    if (!backslash())
                        break;
                } else
                    plain_character();
            }
            flush_pending_surrogate();
            return m_chunks.chunks();
        }

    private:
        void open_group()
        {
            ++m_position;
            m_fallback_remaining = 0;
            m_saved.push_back(m_state);
            m_group_start = true;
        }

        // An unmatched closing brace changes nothing.
        void close_group()
        {
            ++m_position;
            m_fallback_remaining = 0;
            if (!m_saved.empty()) {
                m_state = m_saved.back();
                m_saved.pop_back();
            }
            m_group_start = false;
        }

        // Outside a fallback, a whole run up to the next brace, backslash or line break is text at once. Line
        // breaks of the file are not text: writers wrap their output every few dozen characters, mid-sentence,
        // and paragraphs are marked by \par; they do not end a group start either.
        void plain_character()
        {
            if (m_text[m_position] == '\r' || m_text[m_position] == '\n') {
                ++m_position;
                return;
            }
            std::size_t length = std::min(sequence_length(m_text[m_position]), m_text.size() - m_position);
            if (m_fallback_remaining == 0)
                length = std::min(m_text.find_first_of("{}\\\r\n", m_position), m_text.size()) - m_position;
            add_text(m_text.substr(m_position, length));
            m_position += length;
            m_group_start = false;
        }

        // Returns false when the text ends with a lone backslash, which ends the scan.
        bool backslash()
        {
            if (m_position + 1 >= m_text.size())
                return false;
            const char next = m_text[m_position + 1];
            if (next == '\\' || next == '{' || next == '}') {
                add_text(m_text.substr(m_position + 1, 1));
                m_position += 2;
                m_group_start = false;
            } else if (next == '\'') {
                hex_escape();
            } else if (is_ascii_letter(next)) {
                control_word();
            } else {
                control_symbol(next);
            }
            return true;
        }

        void hex_escape()
        {
            const std::string_view digits = m_text.substr(m_position + 2, 2);
            std::optional<char32_t> decoded;
            if (digits.size() == 2 && text::hex_digit_value(digits[0]) >= 0 && text::hex_digit_value(digits[1]) >= 0)
                decoded = windows_1252_code_point(static_cast<unsigned char>(
                    text::hex_digit_value(digits[0]) * 16 + text::hex_digit_value(digits[1])));
            if (!decoded) {
                // Drop the backslash and apostrophe; what follows is scanned as usual.
                module_log<"document_import">()->debug("Invalid RTF hex escape '{}'", text::sanitize_utf8(digits));
                m_position += 2;
                return;
            }
            m_position += 4;
            add_text(text::encode(*decoded));
            m_group_start = false;
        }

        // "\*" marks an ignorable destination: a group that opens with it holds nothing a reader that does not
        // know the destination may show (generator names, field instructions, theme data, revision tables).
        void control_symbol(char symbol)
        {
            m_position = std::min(m_position + 1 + sequence_length(symbol), m_text.size());
            m_fallback_remaining = 0;
            if (symbol == '*' && m_group_start)
                m_state.skipping = true;
        }

        void control_word()
        {
            const std::size_t word_start = m_position + 1;
            std::size_t end = word_start;
            while (end < m_text.size() && is_ascii_letter(m_text[end]))
                ++end;
            const std::string_view word = m_text.substr(word_start, end - word_start);
            std::optional<long> parameter;
            std::size_t digits_start = end;
            if (digits_start < m_text.size() && m_text[digits_start] == '-')
                ++digits_start;
            std::size_t digits_end = digits_start;
            while (digits_end < m_text.size() && is_ascii_digit(m_text[digits_end]))
                ++digits_end;
            if (digits_end > digits_start) {
                parameter = parse_parameter(m_text.substr(digits_start, digits_end - digits_start));
                if (digits_start > end)
                    parameter = -*parameter;
                end = digits_end;
            }
            if (end < m_text.size() && m_text[end] == ' ')
                ++end;
            m_position = end;
            apply_control_word(word, parameter);
            m_group_start = false;
        }

        // Saturates far beyond any meaningful value, so a run of digits cannot overflow.
        static long parse_parameter(std::string_view digits)
        {
            long value = 0;
            for (const char digit : digits)
                value = std::min(value * 10 + (digit - '0'), 100'000'000L);
            return value;
        }

        void apply_control_word(std::string_view word, std::optional<long> parameter)
        {
            if (m_group_start && !m_state.skipping) {
                for (const std::string_view skipped : kSkippedDestinations) {
                    if (word == skipped) {
                        m_state.skipping = true;
                        break;
                    }
                }
            }
            // A control word ends the fallback of a \u character: writers put only characters and \'hh there.
            m_fallback_remaining = 0;
            if (m_state.skipping)
                return;
            // A table cell ends like a paragraph, so the cells of a row ("Claudius", "King of Denmark") are not
            // glued into one word.
            if (word == "par" || word == "line" || word == "cell")
                add_text("\n");
            else if (word == "tab")
                add_text("\t");
            else if (word == "i")
                m_state.emphasis.italic = !parameter || *parameter != 0;
            else if (word == "b")
                m_state.emphasis.bold = !parameter || *parameter != 0;
            // Back to the plain character format: writers open every paragraph with it, so the bold of a heading
            // set on the paragraph itself (outside any group) must not run on into the speech below it.
            else if (word == "plain")
                m_state.emphasis = Emphasis {};
            else if (word == "emdash")
                add_text("\u2014");
            else if (word == "endash")
                add_text("\u2013");
            else if (word == "uc" && parameter && *parameter >= 0)
                m_state.fallback_length = *parameter;
            else if (word == "u" && parameter)
                unicode_character(*parameter);
        }

        // Characters outside the 16-bit range come as a pair of surrogates, each its own \u; every \u is followed
        // by fallback characters for readers without Unicode, which are skipped here.
        void unicode_character(long parameter)
        {
            const long code = parameter < 0 ? parameter + 65536 : parameter;
            if (code >= 0xDC00 && code <= 0xDFFF && m_pending_high_surrogate) {
                const char32_t combined = 0x10000 + ((*m_pending_high_surrogate - 0xD800) << 10) + (code - 0xDC00);
                m_pending_high_surrogate.reset();
                add_text(text::encode(combined));
            } else if (code >= 0xD800 && code <= 0xDBFF) {
                flush_pending_surrogate();
                m_pending_high_surrogate = static_cast<char32_t>(code);
            } else if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                add_text(text::encode(text::replacement_character));
            } else {
                add_text(text::encode(static_cast<char32_t>(code)));
            }
            m_fallback_remaining = m_state.fallback_length;
        }

        void flush_pending_surrogate()
        {
            if (!m_pending_high_surrogate)
                return;
            m_pending_high_surrogate.reset();
            if (!m_state.skipping)
                m_chunks.append(text::encode(text::replacement_character), m_state.emphasis);
        }

        void add_text(std::string_view piece)
        {
            if (m_fallback_remaining > 0) {
                --m_fallback_remaining;
                return;
            }
            if (m_state.skipping)
                return;
            flush_pending_surrogate();
            m_chunks.append(piece, m_state.emphasis);
        }

        std::string_view m_text;
        std::size_t m_position = 0;
        GroupState m_state;
        std::vector<GroupState> m_saved;
        bool m_group_start = false;
        long m_fallback_remaining = 0;
        std::optional<char32_t> m_pending_high_surrogate;
        ChunkList m_chunks;
    };

} // namespace

std::string read_rtf(std::string_view bytes)
{
    const std::string text = decode_bytes(bytes);
    return compact_output(chunks_to_lines(RtfScanner(text).scan()));
}

} // namespace vormelle::document_import
