#include "core/project/ordered_json_reader.h"

#include "core/text/escaping.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vormelle {

namespace {

    using OrderedJson = nlohmann::ordered_json;

    // Up to this many members a repeated key is found by a scan, which costs less than hashing every key of the
    // small objects that make up most of a project; past it the object keeps an index of its keys.
    constexpr std::size_t kScannedMemberCount = 16;

    // An object or array still being read. Its members wait in a vector of movable pairs (the ordered map's own
    // pairs have a const key, so growing it copies every member read so far, nested values included) and go into
    // the ordered map once, when the object closes.
    struct OpenContainer {
        bool is_object = false;
        std::vector<std::pair<std::string, OrderedJson>> members;
        std::unordered_map<std::string, std::size_t> key_index;
        std::size_t next_member = 0;
        OrderedJson elements;

        std::size_t slot_for(const std::string& key)
        {
            if (key_index.empty()) {
                for (std::size_t position = 0; position < members.size(); ++position) {
                    if (members[position].first == key)
                        return position;
                }
            } else if (const auto found = key_index.find(key); found != key_index.end()) {
                return found->second;
            }
            members.emplace_back(key, nullptr);
            const std::size_t position = members.size() - 1;
            if (!key_index.empty()) {
                key_index.emplace(key, position);
            } else if (members.size() > kScannedMemberCount) {
                key_index.reserve(2 * members.size());
                for (std::size_t indexed = 0; indexed < members.size(); ++indexed)
                    key_index.emplace(members[indexed].first, indexed);
            }
            return position;
        }
    };

    // The SAX events of nlohmann's reader, answered as its DOM builder answers them.
    class OrderedJsonBuilder {
    public:
        using number_integer_t = OrderedJson::number_integer_t;
        using number_unsigned_t = OrderedJson::number_unsigned_t;
        using number_float_t = OrderedJson::number_float_t;
        using string_t = OrderedJson::string_t;
        using binary_t = OrderedJson::binary_t;

        OrderedJson take_result() { return std::move(m_result); }

        bool null() { return place(OrderedJson(nullptr)); }
        bool boolean(bool value) { return place(OrderedJson(value)); }
        bool number_integer(number_integer_t value) { return place(OrderedJson(value)); }
        bool number_unsigned(number_unsigned_t value) { return place(OrderedJson(value)); }
        bool number_float(number_float_t value, const string_t&) { return place(OrderedJson(value)); }
        bool string(string_t& value) { return place(OrderedJson(value)); }
        bool binary(binary_t& value) { return place(OrderedJson(std::move(value))); }

        bool start_object(std::size_t)
        {
            OpenContainer& open = push();
            open.is_object = true;
            return true;
        }

        bool key(string_t& key)
        {
            OpenContainer& open = m_open[m_depth - 1];
            open.next_member = open.slot_for(key);
            return true;
        }

        bool end_object()
        {
            OpenContainer& open = m_open[m_depth - 1];
            OrderedJson object(nlohmann::json::value_t::object);
            auto& map = object.get_ref<OrderedJson::object_t&>();
            map.reserve(open.members.size());
            for (auto& [key, value] : open.members)
                map.emplace_back(std::move(key), std::move(value));
            pop();
            return place(std::move(object));
        }

        bool start_array(std::size_t)
        {
            OpenContainer& open = push();
            open.is_object = false;
            open.elements = OrderedJson::array();
            return true;
        }

        bool end_array()
        {
            OrderedJson array = std::move(m_open[m_depth - 1].elements);
            pop();
            return place(std::move(array));
        }

        template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception& error)
        {
            throw error;
        }

    private:
        // Containers are kept when they close, so the next one at that depth reuses their storage; a deque, so
        // opening a deeper one never moves those still open.
        OpenContainer& push()
        {
            if (m_depth == m_open.size())
                m_open.emplace_back();
            return m_open[m_depth++];
        }

        void pop()
        {
            OpenContainer& open = m_open[--m_depth];
            open.members.clear();
            open.key_index.clear();
            open.elements = nullptr;
        }

        bool place(OrderedJson&& value)
        {
            if (m_depth == 0) {
                m_result = std::move(value);
                return true;
            }
            OpenContainer& open = m_open[m_depth - 1];
            if (open.is_object)
                open.members[open.next_member].second = std::move(value);
            else
                open.elements.get_ref<OrderedJson::array_t&>().push_back(std::move(value));
            return true;
        }

        OrderedJson m_result;
        std::deque<OpenContainer> m_open;
        std::size_t m_depth = 0;
    };

    bool is_json_blank(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r';
    }

    // Well-formed JSON read a run of bytes at a time, for the same builder. The library's lexer costs most of a
    // project's opening: it handles one character at a time through a generic input and records each for its
    // error messages. This reader accepts only what the library accepts and builds the same values; at anything
    // it does not accept it gives up, and the library's reading runs instead and reports the error as it does.
    class FastJsonReader {
    public:
        FastJsonReader(std::string_view text, OrderedJsonBuilder& builder)
            : m_text(text)
            , m_builder(builder)
        {
        }

        // False when the text is not read to its end as exactly one value.
        bool read()
        {
            skip_blanks();
            if (!value())
                return false;
            skip_blanks();
            return m_position == m_text.size();
        }

    private:
        // Containers are followed with an explicit stack of what is open, so depth costs no recursion.
        bool value()
        {
            std::vector<bool> open_is_object;
            while (true) {
                if (!at_end() && m_text[m_position] == '{') {
                    ++m_position;
                    m_builder.start_object(static_cast<std::size_t>(-1));
                    skip_blanks();
                    if (peek('}')) {
                        ++m_position;
                        m_builder.end_object();
                    } else {
                        open_is_object.push_back(true);
                        if (!member_key())
                            return false;
                        continue;
                    }
                } else if (!at_end() && m_text[m_position] == '[') {
                    ++m_position;
                    m_builder.start_array(static_cast<std::size_t>(-1));
                    skip_blanks();
                    if (peek(']')) {
                        ++m_position;
                        m_builder.end_array();
                    } else {
                        open_is_object.push_back(false);
                        continue;
                    }
                } else if (!scalar()) {
                    return false;
                }
                // A value is complete: close what ends here, then find the next value's place.
                while (true) {
                    if (open_is_object.empty())
                        return true;
                    skip_blanks();
                    if (at_end())
                        return false;
                    const char next = m_text[m_position++];
                    if (next == ',') {
                        skip_blanks();
                        if (open_is_object.back() && !member_key())
                            return false;
                        break;
                    }
                    if (next != (open_is_object.back() ? '}' : ']'))
                        return false;
                    if (open_is_object.back())
                        m_builder.end_object();
                    else
                        m_builder.end_array();
                    open_is_object.pop_back();
                }
            }
        }

        // `"key" :` and the blanks after it.
        bool member_key()
        {
            if (!peek('"') || !string_token())
                return false;
            m_builder.key(m_string);
            skip_blanks();
            if (!peek(':'))
                return false;
            ++m_position;
            skip_blanks();
            return true;
        }

        bool scalar()
        {
            if (at_end())
                return false;
            const char first = m_text[m_position];
            if (first == '"') {
                if (!string_token())
                    return false;
                m_builder.string(m_string);
                return true;
            }
            if (first == '-' || (first >= '0' && first <= '9'))
                return number();
            for (const auto& [word, value] :
                { std::pair<std::string_view, int> { "true", 1 }, { "false", 0 }, { "null", -1 } }) {
                if (m_text.substr(m_position, word.size()) == word) {
                    m_position += word.size();
                    if (value < 0)
                        m_builder.null();
                    else
                        m_builder.boolean(value == 1);
                    return true;
                }
            }
            return false;
        }

        // The library's number grammar and types: a whole number is unsigned when not negative, signed when
        // negative, a double when it fits neither; anything with a fraction or an exponent is a double.
        bool number()
        {
            const std::size_t start = m_position;
            const bool negative = peek('-');
            if (negative)
                ++m_position;
            if (peek('0')) {
                ++m_position;
            } else if (!digits()) {
                return false;
            }
            bool whole = true;
            if (peek('.')) {
                ++m_position;
                whole = false;
                if (!digits())
                    return false;
            }
            if (peek('e') || peek('E')) {
                ++m_position;
                whole = false;
                if (peek('+') || peek('-'))
                    ++m_position;
                if (!digits())
                    return false;
            }
            const char* begin = m_text.data() + start;
            const char* end = m_text.data() + m_position;
            if (whole) {
                if (negative) {
                    OrderedJson::number_integer_t value = 0;
                    if (const auto [stop, error] = std::from_chars(begin, end, value); error == std::errc {}) {
                        m_builder.number_integer(value);
                        return true;
                    }
                } else {
                    OrderedJson::number_unsigned_t value = 0;
                    if (const auto [stop, error] = std::from_chars(begin, end, value); error == std::errc {}) {
                        m_builder.number_unsigned(value);
                        return true;
                    }
                }
            }
            // Out of range (an infinity, an underflow) is left to the library, which has its own answer for each.
            double value = 0;
            const auto [stop, error] = std::from_chars(begin, end, value);
            if (error != std::errc {} || stop != end || !std::isfinite(value))
                return false;
            m_builder.number_float(value, m_string);
            return true;
        }

        bool digits()
        {
            const std::size_t start = m_position;
            while (!at_end() && m_text[m_position] >= '0' && m_text[m_position] <= '9')
                ++m_position;
            return m_position > start;
        }

        // A string token into m_string: escapes decoded, UTF-8 checked by the library's rules (no overlong forms,
        // no surrogates, nothing past U+10FFFF), no control characters.
        bool string_token()
        {
            ++m_position;
            m_string.clear();
            while (true) {
                const std::size_t run_start = m_position;
                while (!at_end()) {
                    const auto byte = static_cast<unsigned char>(m_text[m_position]);
                    if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80)
                        break;
                    ++m_position;
                }
                m_string.append(m_text.substr(run_start, m_position - run_start));
                if (at_end())
                    return false;
                const auto byte = static_cast<unsigned char>(m_text[m_position]);
                if (byte == '"') {
                    ++m_position;
                    return true;
                }
                if (byte < 0x20)
                    return false;
                if (byte == '\\') {
                    if (!escape())
                        return false;
                } else if (!utf8_sequence()) {
                    return false;
                }
            }
        }

        bool escape()
        {
            ++m_position;
            if (at_end())
                return false;
            const char kind = m_text[m_position++];
            switch (kind) {
            case '"':
                m_string += '"';
                return true;
            case '\\':
                m_string += '\\';
                return true;
            case '/':
                m_string += '/';
                return true;
            case 'b':
                m_string += '\b';
                return true;
            case 'f':
                m_string += '\f';
                return true;
            case 'n':
                m_string += '\n';
                return true;
            case 'r':
                m_string += '\r';
                return true;
            case 't':
                m_string += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
            }
            int code_point = hex_quad();
            if (code_point < 0 || (code_point >= 0xDC00 && code_point <= 0xDFFF))
                return false;
            if (code_point >= 0xD800 && code_point <= 0xDBFF) {
                if (m_text.substr(m_position, 2) != "\\u")
                    return false;
                m_position += 2;
                const int low = hex_quad();
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(code_point);
            return true;
        }

        int hex_quad()
        {
            if (m_text.size() - m_position < 4)
                return -1;
            int value = 0;
            for (int digit = 0; digit < 4; ++digit) {
                const int nibble = text::hex_digit_value(m_text[m_position++]);
                if (nibble < 0)
                    return -1;
                value = value * 16 + nibble;
            }
            return value;
        }

        void append_utf8(int code_point)
        {
            const auto byte = [](int value) { return static_cast<char>(value); };
            if (code_point < 0x80) {
                m_string += byte(code_point);
            } else if (code_point < 0x800) {
                m_string += byte(0xC0 | (code_point >> 6));
                m_string += byte(0x80 | (code_point & 0x3F));
            } else if (code_point < 0x10000) {
                m_string += byte(0xE0 | (code_point >> 12));
                m_string += byte(0x80 | ((code_point >> 6) & 0x3F));
                m_string += byte(0x80 | (code_point & 0x3F));
            } else {
                m_string += byte(0xF0 | (code_point >> 18));
                m_string += byte(0x80 | ((code_point >> 12) & 0x3F));
                m_string += byte(0x80 | ((code_point >> 6) & 0x3F));
                m_string += byte(0x80 | (code_point & 0x3F));
            }
        }

        // One multi-byte UTF-8 sequence, its second byte's range set by its first as RFC 3629 sets it.
        bool utf8_sequence()
        {
            const auto lead = static_cast<unsigned char>(m_text[m_position]);
            int continuation = 0;
            unsigned char second_low = 0x80;
            unsigned char second_high = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                continuation = 1;
            } else if (lead == 0xE0) {
                continuation = 2;
                second_low = 0xA0;
            } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
                continuation = 2;
            } else if (lead == 0xED) {
                continuation = 2;
                second_high = 0x9F;
            } else if (lead == 0xF0) {
                continuation = 3;
                second_low = 0x90;
            } else if (lead >= 0xF1 && lead <= 0xF3) {
                continuation = 3;
            } else if (lead == 0xF4) {
                continuation = 3;
                second_high = 0x8F;
            } else {
                return false;
            }
            if (m_text.size() - m_position <= static_cast<std::size_t>(continuation))
                return false;
            for (int index = 1; index <= continuation; ++index) {
                const auto byte = static_cast<unsigned char>(m_text[m_position + static_cast<std::size_t>(index)]);
                const unsigned char low = index == 1 ? second_low : 0x80;
                const unsigned char high = index == 1 ? second_high : 0xBF;
                if (byte < low || byte > high)
                    return false;
            }
            m_string.append(m_text.substr(m_position, static_cast<std::size_t>(continuation) + 1));
            m_position += static_cast<std::size_t>(continuation) + 1;
            return true;
        }

        void skip_blanks()
        {
            while (!at_end() && is_json_blank(m_text[m_position]))
                ++m_position;
        }

        bool at_end() const { return m_position >= m_text.size(); }
        bool peek(char character) const { return !at_end() && m_text[m_position] == character; }

        std::string_view m_text;
        OrderedJsonBuilder& m_builder;
        std::size_t m_position = 0;
        std::string m_string;
    };

} // namespace

OrderedJson read_ordered_json(std::string_view text)
{
    {
        OrderedJsonBuilder builder;
        if (FastJsonReader(text, builder).read())
            return builder.take_result();
    }
    OrderedJsonBuilder builder;
    OrderedJson::sax_parse(text, &builder);
    return builder.take_result();
}

} // namespace vormelle
