#include "import/byte_decoding.h"
#include "import/document_readers.h"

namespace vormelle::document_import {

// Line ends, blank lines and spacing are left exactly as they are: script preparation deals with them.
std::string read_plain_text(std::string_view bytes) { return decode_bytes(bytes); }

} // namespace vormelle::document_import
