// Feeds arbitrary bytes to the RTF reader as a whole file.

#include "import/document_readers.h"
#include "reader_output_contract.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vormelle::fuzzing::check_reader_output(vormelle::document_import::read_rtf(bytes));
    return 0;
}
