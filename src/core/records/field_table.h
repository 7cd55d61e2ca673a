#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

// A record described once: a table of its fields (stored key, member, range, how a stored value is read back) from
// which one generic loop normalises it, one writes it and one reads it (field_json.h). The defaults are the record's
// member initialisers, so a default is never written twice. The table's order is the stored order.
//
// The loops know numbers, flags, texts and colours (core/text); any other value type a record holds says how it is
// kept in range, stored and read back through its ValueRules, specialised beside the type in the type's own
// layer, so this code includes no record's domain.
namespace vormelle {

// Inclusive bounds of a numeric setting.
template <typename T> struct SettingRange {
    T minimum;
    T maximum;
};

} // namespace vormelle

namespace vormelle::records {

// How a colour is written: a list of three integers (files and style messages), or "#rrggbb" (where a browser
// reads it, as in the packet's text style).
enum class ColourForm { list, hex };

// The customisation point of a value type: a specialisation has
//   static void bound(Value&);                                        // kept in its range whatever the field
//   static nlohmann::ordered_json write(const Value&, ColourForm);    // its stored form
//   static void read(const nlohmann::json&, Value& target);           // an unreadable value keeps `target`
// and is declared beside the type, so every file that can name the type sees it.
template <typename Value> struct ValueRules;

template <typename Value, typename = void> inline constexpr bool has_value_rules = false;
template <typename Value>
inline constexpr bool has_value_rules<Value, std::void_t<decltype(sizeof(ValueRules<Value>))>> = true;

// How a stored value is taken back over the current one. Whatever the rule, a missing key keeps the current value.
enum class Reading {
    // A readable value replaces the current one; an unreadable one (or null, except for flags and texts, where null
    // reads as false and as empty) keeps it.
    as_stored,
    // As stored, but a zero keeps the current value: a zero size, scale, count or port can only be a damaged file.
    zero_keeps,
    // As stored, but an empty text (or null) keeps the current value: a font or host needs a name.
    empty_keeps,
    // Not read field by field: the record's own reading step reads it together with the keys it depends on.
    by_record,
    // For a colour: only a list of exactly three whole numbers (each kept to 0-255), the form files store colours
    // in; anything else keeps the current colour. Other colours also read "#rrggbb", as messages carry them.
    colour_list,
};

struct NoRange { };

template <typename Value>
using RangeOf
    = std::conditional_t<std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>, SettingRange<Value>, NoRange>;

template <typename> struct MemberOf;
template <typename Object, typename Value> struct MemberOf<Value Object::*> {
    using object = Object;
    using value = Value;
};

// A value inside a record held by another record (a setting inside the look a show's settings hold): the member
// pointers from the outer record down to the value.
template <typename... Steps> struct MemberPath {
    using record_type = typename MemberOf<std::tuple_element_t<0, std::tuple<Steps...>>>::object;
    using value_type = typename MemberOf<std::tuple_element_t<sizeof...(Steps) - 1, std::tuple<Steps...>>>::value;

    std::tuple<Steps...> steps;

    template <typename Object> static constexpr auto& reach(Object& object) { return object; }
    template <typename Object, typename Step, typename... Rest>
    static constexpr auto& reach(Object& object, Step step, Rest... rest)
    {
        return reach(object.*step, rest...);
    }
};

template <typename... Steps> constexpr MemberPath<Steps...> path(Steps... steps) { return { { steps... } }; }

// One field. An empty key means the record holds it but does not store it. `member` is a member pointer, or a
// MemberPath to a value in a nested record; `of` reaches the value either way.
template <typename Record, typename Value, typename Member = Value Record::*> struct Field {
    using record_type = Record;
    using value_type = Value;

    std::string_view key;
    Member member;
    Reading reading = Reading::as_stored;
    std::optional<RangeOf<Value>> range {};

    constexpr Value& of(Record& record) const { return reach(record); }
    constexpr const Value& of(const Record& record) const { return reach(record); }

private:
    template <typename Object> constexpr auto& reach(Object& record) const
    {
        if constexpr (std::is_member_object_pointer_v<Member>)
            return record.*member;
        else
            return std::apply(
                [&record](auto... steps) -> auto& { return Member::reach(record, steps...); }, member.steps);
    }
};

// A stored key whose value is worked out from the whole record when writing (such as the map form of settings
// spread over several fields). It is never read on its own: the record's reading step reads it.
template <typename Record, typename Value> struct Computed {
    using record_type = Record;
    using value_type = Value;

    std::string_view key;
    Value (*compute)(const Record&);
};

template <typename Record, typename Value>
constexpr Field<Record, Value> field(std::string_view key, Value Record::*member, Reading reading = Reading::as_stored)
{
    return { key, member, reading, std::nullopt };
}

template <typename Record, typename Value>
constexpr Field<Record, Value> ranged(
    std::string_view key, Value Record::*member, SettingRange<Value> range, Reading reading = Reading::as_stored)
{
    return { key, member, reading, RangeOf<Value> { range.minimum, range.maximum } };
}

template <typename... Steps, typename Path = MemberPath<Steps...>>
constexpr Field<typename Path::record_type, typename Path::value_type, Path> field(
    std::string_view key, MemberPath<Steps...> member, Reading reading = Reading::as_stored)
{
    return { key, member, reading, std::nullopt };
}

template <typename... Steps, typename Path = MemberPath<Steps...>>
constexpr Field<typename Path::record_type, typename Path::value_type, Path> ranged(std::string_view key,
    MemberPath<Steps...> member, SettingRange<typename Path::value_type> range, Reading reading = Reading::as_stored)
{
    return { key, member, reading, RangeOf<typename Path::value_type> { range.minimum, range.maximum } };
}

// A field the record keeps in range but never stores.
template <typename Record, typename Value>
constexpr Field<Record, Value> unstored(Value Record::*member, std::optional<RangeOf<Value>> range = std::nullopt)
{
    return { {}, member, Reading::by_record, range };
}

template <typename... Steps, typename Path = MemberPath<Steps...>>
constexpr Field<typename Path::record_type, typename Path::value_type, Path> unstored(MemberPath<Steps...> member)
{
    return { {}, member, Reading::by_record, std::nullopt };
}

template <typename Record, typename Value>
constexpr Computed<Record, Value> computed(std::string_view key, Value (*compute)(const Record&))
{
    return { key, compute };
}

template <typename> inline constexpr bool is_field = false;
template <typename Record, typename Value, typename Member>
inline constexpr bool is_field<Field<Record, Value, Member>> = true;

// Calls `visit` with every entry of `table` (a tuple of fields), in order.
template <typename Table, typename Visit> constexpr void for_each_field(const Table& table, Visit&& visit)
{
    std::apply([&visit](const auto&... entry) { (visit(entry), ...); }, table);
}

// Brings one value into its field's range. A number that is not finite takes the record's default (it can only
// come from arithmetic gone wrong, and the default is the one value known to draw); a value type with rules of its
// own (colours kept to 0-255, a frame to its minimum size) is kept by them whatever the field.
template <typename Value, typename Range>
void bound_value(Value& value, const std::optional<Range>& range, const Value& fallback)
{
    if constexpr (std::is_floating_point_v<Value>) {
        if (!std::isfinite(value))
            value = fallback;
    }
    if constexpr (std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>) {
        if (range)
            value = std::clamp(value, range->minimum, range->maximum);
    } else if constexpr (has_value_rules<Value>) {
        ValueRules<Value>::bound(value);
    }
}

// Every field of `record` brought into its range (see bound_value). Rules between fields are the record's own.
template <typename Table, typename Record> void bound_fields(const Table& table, Record& record)
{
    static const Record defaults {};
    for_each_field(table, [&](const auto& entry) {
        if constexpr (is_field<std::decay_t<decltype(entry)>>)
            bound_value(entry.of(record), entry.range, entry.of(defaults));
    });
}

} // namespace vormelle::records
