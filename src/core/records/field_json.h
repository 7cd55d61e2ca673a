#pragma once

// The stored form of a record described by a field table (field_table.h): one loop writes it, one reads it back by
// the rules a project file is read with. Included by the one *_json.cpp file of each record.

#include "core/records/field_table.h"
#include "core/records/stored_values.h"
#include "core/text/colors.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace vormelle::records {

namespace detail {

    // Reading::colour_list: exactly three whole numbers, each kept to 0-255, or the current colour.
    inline void read_colour_list(const nlohmann::json& value, Rgb& target)
    {
        if (!value.is_array() || value.size() != 3)
            return;
        std::array<std::uint8_t, 3> components {};
        for (std::size_t index = 0; index < 3; ++index) {
            const auto component = project_values::to_integer(value[index]);
            if (!component)
                return;
            components[index] = static_cast<std::uint8_t>(std::clamp<long long>(*component, 0, 255));
        }
        target = { components[0], components[1], components[2] };
    }

    inline nlohmann::ordered_json stored_value(const Rgb& colour, ColourForm form)
    {
        if (form == ColourForm::hex)
            return to_hex_color(colour);
        return nlohmann::ordered_json::array({ colour.r, colour.g, colour.b });
    }

    template <typename Value> nlohmann::ordered_json stored_value(const Value& value, ColourForm form)
    {
        if constexpr (has_value_rules<Value>)
            return ValueRules<Value>::write(value, form);
        else
            return value;
    }

    // Reads one stored value over `target` by `reading`. Ranges are not applied here: the record is normalised once
    // all its fields are read, so a value read early (such as a line length other keys depend on) is seen as stored.
    template <typename Value> void read_value(const nlohmann::json& value, Reading reading, Value& target)
    {
        if constexpr (std::is_same_v<Value, bool>) {
            target = as_bool(value, false);
        } else if constexpr (std::is_same_v<Value, std::string>) {
            if (value.is_null() && reading == Reading::empty_keeps)
                return;
            std::string text = project_values::to_text(value);
            if (!text.empty() || reading != Reading::empty_keeps)
                target = std::move(text);
        } else if constexpr (std::is_integral_v<Value>) {
            if (value.is_null())
                return;
            const auto number = project_values::to_integer(value);
            if (!number || (reading == Reading::zero_keeps && *number == 0))
                return;
            target = static_cast<Value>(
                std::clamp<long long>(*number, std::numeric_limits<Value>::min(), std::numeric_limits<Value>::max()));
        } else if constexpr (std::is_floating_point_v<Value>) {
            if (value.is_null())
                return;
            const auto number = project_values::to_number(value);
            if (!number || (reading == Reading::zero_keeps && *number == 0))
                return;
            target = *number;
        } else if constexpr (std::is_same_v<Value, Rgb>) {
            if (reading == Reading::colour_list)
                read_colour_list(value, target);
            else
                target = rgb(value, target);
        } else if constexpr (has_value_rules<Value>) {
            ValueRules<Value>::read(value, target);
        } else {
            // Lists and nested records through their own JSON conversions; a value they cannot read keeps the
            // current one.
            try {
                target = value.get<Value>();
            } catch (const nlohmann::json::exception&) {
                return;
            }
        }
    }

} // namespace detail

// The stored fields of `record` in the table's order.
template <typename Table, typename Record>
nlohmann::ordered_json write_fields(const Table& table, const Record& record, ColourForm colours = ColourForm::list)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for_each_field(table, [&](const auto& entry) {
        if constexpr (is_field<std::decay_t<decltype(entry)>>) {
            if (!entry.key.empty())
                out[std::string(entry.key)] = detail::stored_value(entry.of(record), colours);
        } else {
            out[std::string(entry.key)] = entry.compute(record);
        }
    });
    return out;
}

// Reads every stored field of `group` over `record` by its reading rule. Anything but a map reads as an empty
// one; the record's own step (rules between fields) and its normaliser run after this.
template <typename Table, typename Record>
void read_fields(const Table& table, const nlohmann::json& group, Record& record)
{
    if (!group.is_object())
        return;
    for_each_field(table, [&](const auto& entry) {
        if constexpr (is_field<std::decay_t<decltype(entry)>>) {
            if (entry.key.empty() || entry.reading == Reading::by_record)
                return;
            const auto found = group.find(std::string(entry.key));
            if (found != group.end())
                detail::read_value(*found, entry.reading, entry.of(record));
        }
    });
}

} // namespace vormelle::records
