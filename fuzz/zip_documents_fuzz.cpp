// Writes arbitrary bytes to a file and reads it as a Word document and as an OpenDocument text, through the same
// entry point the import uses. A failure must be an operator error, never anything else.

#include "core/project/project_error.h"
#include "import/document_import.h"
#include "reader_output_contract.h"
#include "support/process_scratch.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void read_as(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        vormelle::fuzzing::check_reader_output(vormelle::read_text_document(file));
    } catch (const vormelle::ProjectError&) {
        // Refusing a damaged document with a message is the expected outcome for most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = vormelle::testing::process_scratch_folder("fuzz-zip");
    read_as(folder / "input.docx", data, size);
    read_as(folder / "input.odt", data, size);
    return 0;
}
