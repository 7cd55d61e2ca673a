// Writes arbitrary bytes to a file and reads it as a Word document and as an OpenDocument text, through the same
// entry point the import uses. A failure must be an operator error, never anything else.

#include "core/project/project_error.h"
#include "import/document_import.h"
#include "reader_output_contract.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class ScratchFolder {
public:
    ScratchFolder()
        : m_path(std::filesystem::temp_directory_path() / ("vormelle-fuzz-zip-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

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
    static const ScratchFolder folder;
    read_as(folder.path() / "input.docx", data, size);
    read_as(folder.path() / "input.odt", data, size);
    return 0;
}
