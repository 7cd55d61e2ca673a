// Feeds arbitrary bytes to the language registry as the supported-languages file.

#include "translation/language_registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vormelle-fuzz-languages-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* provider : { "local_fallback", "google", "other" }) {
        const vormelle::LanguageRegistry registry = vormelle::load_language_registry(file, provider);
        if (registry.languages.empty() || registry.codes().size() != registry.languages.size())
            std::abort();
        static_cast<void>(registry.choices());
    }
    static_cast<void>(vormelle::get_available_translation_providers(file));
    return 0;
}
