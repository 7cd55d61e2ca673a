/*
 * Picks a reader for a document from its file name's extension, reads the whole file into memory
 * and hands the bytes to that reader. read_text_document maps the name through extension_of and
 * document_kind_for_extension first, so an unsupported extension fails before the file is opened.
 * read_file_bytes then loads the bytes and the matching read_* function turns them into text; file
 * and format failures both surface as ProjectError.
 */
#include "import/document_import.h"

#include "core/project/project_error.h"
#include "core/text/text.h"
#include "import/document_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vormelle {

namespace document_import {

    namespace {

        // Used only in the message for an unsupported extension; what is accepted is decided by
        // the extension arrays.
        constexpr std::string_view kSupportedList
            = ".txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, .docm, .rtf, .html";

        template <std::size_t N> bool contains(const std::array<std::string_view, N>& set, std::string_view extension)
        {
            return std::find(set.begin(), set.end(), extension) != set.end();
        }

        [[noreturn]] void throw_file_error(const std::filesystem::path& path, int error)
        {
            throw ProjectError("Cannot read \"" + path.string() + "\": " + std::strerror(error) + ".");
        }

        // The whole file; a file that is missing, a folder or unreadable fails with the system's reason.
        std::string read_file_bytes(const std::filesystem::path& path)
        {
            // O_CLOEXEC keeps the descriptor out of any process started while it is open.
            const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0)
                throw_file_error(path, errno);
            std::string bytes;
            // Sized once: a long document grown by doubling is copied, and its fresh pages touched, several times.
            if (struct stat status {}; ::fstat(descriptor, &status) == 0 && status.st_size > 0)
                bytes.reserve(static_cast<std::size_t>(status.st_size));
            std::array<char, 64 * 1024> buffer {};
            while (true) {
                const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
                if (count < 0) {
                    // A read interrupted by a signal is retried rather than reported.
                    if (errno == EINTR)
                        continue;
                    // errno is copied before close, which may overwrite it, so the message gives
                    // the read's own reason.
                    const int error = errno;
                    ::close(descriptor);
                    throw_file_error(path, error);
                }
                // The loop goes by read alone, so the fstat size only sizes the reservation; a
                // file whose size differs from it is still read to its end.
                if (count == 0)
                    break;
                bytes.append(buffer.data(), static_cast<std::size_t>(count));
            }
            ::close(descriptor);
            return bytes;
        }

    } // namespace

    std::string to_string(DocumentKind kind)
    {
        switch (kind) {
        case DocumentKind::plain_text:
            return "plain_text";
        case DocumentKind::open_document:
            return "open_document";
        case DocumentKind::word:
            return "word";
        case DocumentKind::rtf:
            return "rtf";
        case DocumentKind::html:
            return "html";
        }
        // Reached only for a value outside the five enumerators, such as one cast from an integer.
        return "plain_text";
    }

    std::optional<DocumentKind> from_string(std::string_view name)
    {
        // Compares against each kind's to_string name, so the two round-trip and any other string,
        // a differently cased one included, gives nothing.
        for (const DocumentKind kind : { DocumentKind::plain_text, DocumentKind::open_document, DocumentKind::word,
                 DocumentKind::rtf, DocumentKind::html }) {
            if (to_string(kind) == name)
                return kind;
        }
        return std::nullopt;
    }

    std::string extension_of(const std::filesystem::path& path)
    {
        const std::string name = path.filename().string();
        const std::size_t dot = name.rfind('.');
        // Examples: "Act1.DOCX" gives ".docx", "play.tar.gz" gives ".gz", while ".profile" and
        // "draft." give empty and so count as plain text.
        if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
            return {};
        return text::to_lower(name.substr(dot));
    }

    std::optional<DocumentKind> document_kind_for_extension(std::string_view extension)
    {
        // An empty extension is plain text, so a name with no usable dot is never rejected.
        if (extension.empty() || contains(PLAIN_TEXT_EXTENSIONS, extension))
            return DocumentKind::plain_text;
        if (contains(OPEN_DOCUMENT_EXTENSIONS, extension))
            return DocumentKind::open_document;
        if (contains(WORD_XML_EXTENSIONS, extension))
            return DocumentKind::word;
        if (extension == RTF_EXTENSION)
            return DocumentKind::rtf;
        if (contains(HTML_EXTENSIONS, extension))
            return DocumentKind::html;
        return std::nullopt;
    }

} // namespace document_import

std::string read_text_document(const std::filesystem::path& path)
{
    using namespace document_import;
    const std::string extension = extension_of(path);
    const auto kind = document_kind_for_extension(extension);
    // The extension is checked before the file is opened, so an unsupported name fails even when
    // the file does not exist.
    if (!kind)
        throw ProjectError(
            "Unsupported import format: " + extension + ". Supported: " + std::string(kSupportedList) + ".");
    const std::string bytes = read_file_bytes(path);
    switch (*kind) {
    case DocumentKind::plain_text:
        return read_plain_text(bytes);
    case DocumentKind::open_document:
        return read_odt(bytes);
    case DocumentKind::word:
        return read_docx(bytes);
    case DocumentKind::rtf:
        return read_rtf(bytes);
    case DocumentKind::html:
        return read_html(bytes);
    }
    return {};
}

} // namespace vormelle
