// Feeds arbitrary bytes to the readers of the translation services' answers and to the cutting of a block's answer.
// A reader either returns one whole translated text (valid UTF-8) or throws TranslationError; nothing else.

#include "core/text/text.h"
#include "translation/protected_terms.h"
#include "translation/translation_answer.h"
#include "translation/translation_blocks.h"
#include "translation/translation_client.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const auto reader : { &vormelle::read_google_translate_answer, &vormelle::read_libretranslate_answer }) {
        try {
            const std::string text = reader(body);
            if (!vormelle::text::is_valid_utf8(text))
                std::abort();
        } catch (const vormelle::TranslationError&) {
        }
    }
    static_cast<void>(vormelle::service_error_message(body));
    // An answer of any shape cuts into parts without a marker left in them.
    for (const std::string& part : vormelle::cut_block_answer(body)) {
        if (part.find(vormelle::split_marker) != std::string::npos)
            std::abort();
    }
    const vormelle::ProtectedText protection
        = vormelle::protect_terms_for_translation("Marie et Jean", { "Marie", "Jean" });
    static_cast<void>(vormelle::restore_protected_terms(body, protection));
    return 0;
}
