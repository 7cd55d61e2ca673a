/*
 * Reads what the tool's commands are given and turns away what is not text. read_input_bytes
 * fetches raw bytes from a file or standard input and looks_binary screens them.
 * read_prepared_text chains an extension check, the read, an RTF and binary content check and the
 * import's decoding. require_readable_as_document applies only the binary check, and only to files
 * whose extension the import reads as plain text.
 */
#include "tool/tool_input.h"

#include "import/byte_decoding.h"
#include "import/document_readers.h"
#include "tool/tool_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace vormelle::tool {

namespace {

    using document_import::DocumentKind;

    // Wording for refusal messages; plain_text, and any value not listed in the switch, give "a
    // plain text".
    std::string_view kind_name(DocumentKind kind)
    {
        switch (kind) {
        case DocumentKind::open_document:
            return "an OpenDocument text";
        case DocumentKind::word:
            return "a Word document";
        case DocumentKind::rtf:
            return "an RTF document";
        case DocumentKind::html:
            return "an HTML page";
        case DocumentKind::plain_text:
            break;
        }
        return "a plain text";
    }

    [[noreturn]] void refuse_document(const std::string& path, std::string_view what)
    {
        throw ToolError(path + " is " + std::string(what)
            + ", not a prepared script: prepare it first (vormelle-tool prepare FILE) and give what it prints.");
    }

    // ZIP (every OpenDocument and Word file), PDF and the Office binary formats start with these bytes.
    constexpr std::array<std::string_view, 3> kBinarySignatures
        = { std::string_view("PK\x03\x04", 4), "%PDF-", std::string_view("\xD0\xCF\x11\xE0", 4) };

} // namespace

std::string read_input_bytes(const std::string& path)
{
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        return buffer.str();
    }
    // The error_code overload keeps a missing path from throwing here; the open below then fails
    // and reports the reason errno holds.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ToolError("Cannot read " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError("Cannot read " + path + ": " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError("Cannot read " + path + ": read error");
    return bytes;
}

bool looks_binary(std::string_view bytes)
{
    // A signature counts only at the very start: "%PDF-" in the middle of a text does not make it
    // binary.
    if (std::any_of(kBinarySignatures.begin(), kBinarySignatures.end(),
            [&](std::string_view signature) { return bytes.starts_with(signature); }))
        return true;
    // Tab, line feed, vertical tab, form feed, carriage return, the old end-of-file mark (0x1A) and escape occur
    // in text files; the other C0 controls only in binary data.
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        // Worked cases: 0x00 to 0x08 are binary, 0x09 to 0x0D are not, 0x0E to 0x19 are, 0x1A and
        // 0x1B are not, 0x1C to 0x1F are; bytes of 0x20 and above, including every UTF-8 byte,
        // never are.
        const auto code = static_cast<unsigned char>(byte);
        return code < 0x09 || (code > 0x0D && code < 0x20 && code != 0x1A && code != 0x1B);
    });
}

std::string read_prepared_text(const std::string& path)
{
    // Standard input has no name to judge, so only a file gets the extension check, made before
    // reading so a refused document is never read; an unknown extension gives no kind and passes
    // on to the content checks.
    if (path != "-") {
        const auto kind
            = document_import::document_kind_for_extension(document_import::extension_of(std::filesystem::path(path)));
        if (kind && *kind != DocumentKind::plain_text)
            refuse_document(path, kind_name(*kind));
    }
    const std::string bytes = read_input_bytes(path);
    const std::string name = path == "-" ? std::string("The standard input") : path;
    // Catches RTF content under a text extension or arriving on standard input.
    if (bytes.starts_with("{\\rtf"))
        refuse_document(name, kind_name(DocumentKind::rtf));
    if (looks_binary(bytes))
        throw ToolError(name + " holds binary data, not text: give a prepared script as text.");
    return document_import::decode_bytes(bytes);
}

void require_readable_as_document(const std::string& path)
{
    // kind is optional: an unknown extension gives no value, which differs from plain_text and
    // returns here, as does every document kind.
    const auto kind
        = document_import::document_kind_for_extension(document_import::extension_of(std::filesystem::path(path)));
    if (kind != DocumentKind::plain_text)
        return;
    std::error_code error;
    // A missing path or a folder is left for the readers to report in their own words.
    if (!std::filesystem::is_regular_file(path, error))
        return;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (looks_binary(bytes))
        throw ToolError(path
            + " holds binary data, not text: give a script document (.txt, .md, .odt, .fodt, "
              ".docx, .rtf, .html).");
}

} // namespace vormelle::tool
