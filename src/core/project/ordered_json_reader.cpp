#include "core/project/ordered_json_reader.h"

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

} // namespace

OrderedJson read_ordered_json(std::string_view text)
{
    OrderedJsonBuilder builder;
    OrderedJson::sax_parse(text, &builder);
    return builder.take_result();
}

} // namespace vormelle
