// The OSC datagram reader and the address table. The receiver thread is in osc_in_server.cpp.

#include "control/osc_in.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"

#include <bit>
#include <charconv>
#include <type_traits>

namespace vormelle::control {

namespace {

    // Reads the datagram front to back; every read checks the bytes left, so no input reads past the end.
    class DatagramReader {
    public:
        // Holds only a view, so the datagram bytes must outlive the reader.
        explicit DatagramReader(std::string_view data)
            : m_data(data)
        {
        }

        bool at_end() const { return m_offset >= m_data.size(); }
        // Padding can push the offset past the end: with six bytes and the zero at index 5 the
        // next offset is 8, and left() answers 0 instead of wrapping around.
        std::size_t left() const { return at_end() ? 0 : m_data.size() - m_offset; }

        // An OSC string: the bytes up to the first zero, then padding to the next multiple of 4. Padding missing at
        // the very end of the datagram is tolerated: it would only have been zeros.
        std::string string()
        {
            const std::size_t zero = at_end() ? std::string_view::npos : m_data.find('\0', m_offset);
            if (zero == std::string_view::npos)
                throw OscParseError("OSC string is not null terminated");
            // The text is the bytes before the zero, made into valid UTF-8.
            std::string text = text::sanitize_utf8(m_data.substr(m_offset, zero - m_offset));
            // Rounds past the zero to the next multiple of four: a zero at 5 gives (5 + 4) & ~3 =
            // 8, and one at 3 gives 4. Offsets start at 0 and move only by such steps or by 4, so
            // every item starts aligned.
            m_offset = (zero + 4) & ~std::size_t { 3 };
            return text;
        }

        // A big-endian 32-bit word; the caller checks left() first.
        std::uint32_t word()
        {
            // Most significant byte first: bytes 00 00 01 02 give 258.
            std::uint32_t value = 0;
            for (int index = 0; index < 4; ++index)
                value = (value << 8) | static_cast<unsigned char>(m_data[m_offset + static_cast<std::size_t>(index)]);
            m_offset += 4;
            return value;
        }

    private:
        std::string_view m_data;
        std::size_t m_offset = 0;
    };

    std::string read_address(DatagramReader& reader)
    {
        std::string address = reader.string();
        // A bundle starts with the string "#bundle" and is refused here too: bundles are not read.
        if (address.empty() || address.front() != '/')
            throw OscParseError("Invalid OSC address: '" + address + "'");
        return address;
    }

    std::string describe_argument(const OscArgument& argument)
    {
        return std::visit(
            [](const auto& value) -> std::string {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>)
                    return "\"" + value + "\"";
                else if constexpr (std::is_same_v<Value, bool>)
                    return value ? "true" : "false";
                else {
                    // The shortest text that reads back as the same number.
                    std::array<char, 32> buffer {};
                    // Without a format, to_chars writes the shortest round-trip form for a float
                    // and plain decimal for an integer, well within 32 characters.
                    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
                    return std::string(buffer.data(), end);
                }
            },
            argument);
    }
} // namespace

OscMessage parse_osc_message(std::string_view data)
{
    DatagramReader reader(data);
    OscMessage message;
    message.address = read_address(reader);
    // A datagram holding only the address has no arguments.
    if (reader.at_end())
        return message;
    const std::string tags = reader.string();
    // When the type tag string does not start with a comma, the arguments are not read and only
    // the address is returned.
    if (tags.empty() || tags.front() != ',')
        return message;
    for (std::size_t index = 1; index < tags.size(); ++index) {
        const char tag = tags[index];
        if (tag == 'i' || tag == 'f') {
            // A number cut short by the end stops the reading; the arguments read so far are kept.
            if (reader.left() < 4)
                break;
            const std::uint32_t word = reader.word();
            // The same word is taken either as a signed integer or as an IEEE float: 0x3F800000
            // reads as 1.0 for 'f' and as 1065353216 for 'i'.
            if (tag == 'i')
                message.arguments.emplace_back(static_cast<std::int32_t>(word));
            else
                message.arguments.emplace_back(std::bit_cast<float>(word));
        } else if (tag == 's') {
            message.arguments.emplace_back(reader.string());
        } else if (tag == 'T' || tag == 'F') {
            // T and F take no bytes after the tags; the tag itself is the value.
            message.arguments.emplace_back(tag == 'T');
        } else {
            // An unknown tag ends the reading, since the number of bytes it takes is not known and
            // later arguments could not be found.
            osc_log()->debug("Unsupported OSC argument tag {}", tag);
            break;
        }
    }
    return message;
}

// Reads the address alone, with the same errors, and never looks at the arguments.
std::string parse_osc_address(std::string_view data)
{
    DatagramReader reader(data);
    return read_address(reader);
}

// Each action lists its accepted addresses, all in lower case; no address appears under two
// actions.
const std::array<OscActionAddresses, 9> OSC_ACTIONS { {
    { "next", { "/surtitles/next", "/vormelle/next", "/next" } },
    { "prev",
        { "/surtitles/prev", "/surtitles/previous", "/vormelle/prev", "/vormelle/previous", "/prev", "/previous" } },
    { "goto", { "/surtitles/goto", "/vormelle/goto", "/goto" } },
    { "blackout",
        { "/surtitles/black", "/vormelle/black", "/black", "/surtitles/blackout", "/vormelle/blackout", "/blackout" } },
    { "panic_black", { "/surtitles/panic_black", "/vormelle/panic_black", "/panic_black" } },
    { "pause", { "/surtitles/pause", "/vormelle/pause", "/pause" } },
    { "resume", { "/surtitles/resume", "/vormelle/resume", "/resume" } },
    { "current",
        { "/surtitles/send_current", "/vormelle/send_current", "/send_current", "/surtitles/current",
            "/vormelle/current", "/current" } },
    { "live_lock", { "/surtitles/live_lock", "/vormelle/live_lock", "/live_lock" } },
} };

std::optional<std::string_view> action_for_address(std::string_view address)
{
    // Trimming and lower-casing let " /NEXT" find the next action.
    const std::string key = text::to_lower(text::trim(address));
    for (const auto& entry : OSC_ACTIONS)
        for (const std::string_view candidate : entry.addresses)
            if (candidate == key)
                return entry.action;
    return std::nullopt;
}

bool can_apply_live_lock_osc_request(bool current_locked, bool requested_enabled)
{
    // Only an unlock request on a locked show gives false.
    return requested_enabled || !current_locked;
}

std::string describe_arguments(const OscArguments& arguments)
{
    // Arguments 1, "a" and true give [1, "a", true].
    std::string text = "[";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (index > 0)
            text += ", ";
        text += describe_argument(arguments[index]);
    }
    return text + "]";
}

} // namespace vormelle::control
