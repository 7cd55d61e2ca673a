#pragma once

#include <string>
#include <string_view>

namespace vormelle::tool {

// The bytes of a file, or of standard input when `path` is "-". Raises ToolError with the operator's message
// ("Cannot read <path>: <reason>") when the file cannot be read.
std::string read_input_bytes(const std::string& path);

// True for bytes no text file holds: a NUL or another control character that text never carries, or the
// signature of an archive or a PDF at the start.
bool looks_binary(std::string_view bytes);

// A text given where a prepared script is expected (a file, or "-" for standard input), decoded as the import
// decodes plain text. A document (by its extension or its content) or binary data raises ToolError naming what
// the file is and what to do instead, so no slide of raw bytes is ever printed.
std::string read_prepared_text(const std::string& path);

// Refuses, with ToolError, a file that the import would read as plain text (by its extension) but that holds
// binary data. Other documents and unreadable files are left to the readers, which give their own messages.
void require_readable_as_document(const std::string& path);

} // namespace vormelle::tool
