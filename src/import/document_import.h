#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace vormelle {

// Extensions (lower-cased, leading dot) that choose each reader. A name without an extension is plain text.
inline constexpr std::array<std::string_view, 8> PLAIN_TEXT_EXTENSIONS
    = { ".txt", ".text", ".md", ".markdown", ".csv", ".tsv", ".srt", ".vtt" };
inline constexpr std::array<std::string_view, 4> OPEN_DOCUMENT_EXTENSIONS = { ".odt", ".ott", ".sxw", ".fodt" };
inline constexpr std::array<std::string_view, 4> WORD_XML_EXTENSIONS = { ".docx", ".docm", ".dotx", ".dotm" };
inline constexpr std::string_view RTF_EXTENSION = ".rtf";
inline constexpr std::array<std::string_view, 3> HTML_EXTENSIONS = { ".html", ".htm", ".xhtml" };

// Reads a script document into one UTF-8 text with "\n" line breaks: one line per paragraph, one blank line
// between blocks at most, italic and bold kept as "*", "**" and "***" markers. Plain text comes back exactly as
// decoded. The reader is chosen by the file name's extension alone.
//
// Throws ProjectError with a message meant for the operator; no partial text is ever returned. Keeps no state
// and may be called from any thread.
std::string read_text_document(const std::filesystem::path& path);

} // namespace vormelle
