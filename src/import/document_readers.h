#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The readers behind read_text_document, each over the whole file's bytes. They are separate so tests and fuzz
// targets can reach each format directly; the rest of the program calls read_text_document only.
namespace vormelle::document_import {

enum class DocumentKind { plain_text, open_document, word, rtf, html };

std::string to_string(DocumentKind kind);
std::optional<DocumentKind> from_string(std::string_view name);

// The file name's extension as the dispatch sees it: from the last dot of the name, lower-cased; empty when the
// name has no dot, starts with its only dot (".profile") or ends with a dot.
std::string extension_of(const std::filesystem::path& path);

// The reader for a lower-cased extension; nothing for an unsupported one.
std::optional<DocumentKind> document_kind_for_extension(std::string_view extension);

std::string read_plain_text(std::string_view bytes);
std::string read_odt(std::string_view bytes);
std::string read_docx(std::string_view bytes);
std::string read_rtf(std::string_view bytes);
std::string read_html(std::string_view bytes);

} // namespace vormelle::document_import
