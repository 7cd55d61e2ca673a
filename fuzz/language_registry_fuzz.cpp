// Feeds arbitrary bytes to the language registry as the supported-languages file.

#include "support/process_scratch.h"
#include "translation/language_registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Computed once per process; every run overwrites this same file.
    static const std::filesystem::path file
        = vormelle::testing::process_scratch_folder("fuzz-languages") / "languages.json";
    {
        // The inner scope closes the stream, so the bytes are flushed before the registry reads
        // the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Whatever the file holds, each provider name, including one outside the first two, must give
    // a non-empty registry with exactly one code per language.
    for (const char* provider : { "local_fallback", "google", "other" }) {
        const vormelle::LanguageRegistry registry = vormelle::load_language_registry(file, provider);
        if (registry.languages.empty() || registry.codes().size() != registry.languages.size())
            std::abort();
        static_cast<void>(registry.choices());
    }
    // This only has to finish without crashing on the same file.
    static_cast<void>(vormelle::get_available_translation_providers(file));
    return 0;
}
