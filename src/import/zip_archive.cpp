/*
 * Reads members of a ZIP archive held in memory, through libzip. The constructor opens the bytes
 * read-only and throws NotAnArchiveError when they are not an archive. read_member then unpacks
 * one named member whole. It returns nullopt when the name is absent and throws ProjectError when
 * reading fails or the content passes m_largest_member. The destructor discards the archive.
 */
#include "import/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vormelle::document_import {

namespace {

    // A temporary zip_error_t turns a libzip error code into text; it is finalised once the
    // message has been copied.
    std::string error_text(int code)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        return message;
    }

    [[noreturn]] void throw_not_an_archive(const std::string& reason)
    {
        throw NotAnArchiveError("The file is not a readable ZIP archive: " + reason + ".");
    }

    // "64 MiB", or the byte count for a limit under one mebibyte.
    std::string size_in_mebibytes(std::size_t bytes)
    {
        // 64 × 1024 × 1024 bytes gives "64 MiB"; 1.5 MiB gives "1 MiB", because the division
        // truncates.
        constexpr std::size_t mebibyte = 1024 * 1024;
        if (bytes < mebibyte)
            return std::to_string(bytes) + " bytes";
        return std::to_string(bytes / mebibyte) + " MiB";
    }

    constexpr zip_uint64_t kLargestReservation = 16 * 1024 * 1024;

    struct ZipFileCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };

} // namespace

ZipArchive::ZipArchive(std::string_view bytes, std::size_t largest_member)
    : m_largest_member(largest_member)
{
    // libzip takes an empty file for an empty archive; an empty document is no archive at all.
    if (bytes.empty())
        throw_not_an_archive(error_text(ZIP_ER_NOZIP));
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip neither copies nor frees the bytes, so the caller's buffer must outlive
    // this ZipArchive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw_not_an_archive(reason);
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (m_archive == nullptr) {
        // The source is still ours when the open fails; once the open succeeds, the archive owns
        // it.
        zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw_not_an_archive(reason);
    }
    zip_error_fini(&error);
}

// zip_discard closes without writing anything back, which fits an archive opened read-only.
ZipArchive::~ZipArchive() { zip_discard(m_archive); }

std::optional<std::string> ZipArchive::read_member(const std::string& name) const
{
    // Flags 0 ask for an exact name match.
    const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), 0);
    if (index < 0)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        throw ProjectError("Cannot read \"" + name + "\" in the archive: " + zip_strerror(m_archive) + ".");
    // The error is built once and thrown at the two checks below.
    const auto too_large = [&] {
        return ProjectError("The document's part \"" + name + "\" unpacks to more than "
            + size_in_mebibytes(m_largest_member)
            + ", far more than any script: the file is damaged or is not a script document.");
    };
    std::string content;
    // The declared size is only a hint: a forged one must not reserve gigabytes, and one that understates the
    // member is caught while reading. One over the limit needs no reading at all.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE) != 0) {
        if (stat.size > m_largest_member)
            throw too_large();
        // With a 64 MiB limit, a declared size of 40 MiB reserves only 16 MiB, and the rest grows
        // while reading.
        content.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, kLargestReservation)));
    }
    std::array<char, 64 * 1024> buffer {};
    while (true) {
        // zip_fread gives the bytes read, 0 at the end of the member and a negative count on
        // failure.
        const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
        if (count < 0)
            throw ProjectError("Cannot read \"" + name + "\" in the archive: " + zip_file_strerror(file.get()) + ".");
        if (count == 0)
            break;
        // content.size() never exceeds the limit, so the subtraction cannot wrap. With a limit of
        // 100, 90 bytes held and 20 more read, 20 > 10 throws.
        if (static_cast<std::size_t>(count) > m_largest_member - content.size())
            throw too_large();
        content.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return content;
}

} // namespace vormelle::document_import
