// Decodes arbitrary bytes: the result is always valid UTF-8, and bytes that already are UTF-8 come back as they
// are (less a leading byte-order mark).

#include "core/text/text.h"
#include "import/byte_decoding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view original(reinterpret_cast<const char*>(data), size);
    const std::string decoded = vormelle::document_import::decode_bytes(original);
    if (!vormelle::text::is_valid_utf8(decoded))
        std::abort();
    std::string_view without_mark = original;
    if (without_mark.substr(0, 3) == "\xEF\xBB\xBF")
        without_mark.remove_prefix(3);
    // Valid UTF-8 is taken as it is; anything else is decoded one character per byte.
    if (vormelle::text::is_valid_utf8(without_mark) ? decoded != without_mark
                                                    : vormelle::text::length(decoded) != original.size())
        std::abort();
    return 0;
}
