#include "import/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vormelle::document_import {

namespace {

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

    constexpr zip_uint64_t kLargestReservation = 16 * 1024 * 1024;

    struct ZipFileCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };

} // namespace

ZipArchive::ZipArchive(std::string_view bytes)
{
    // libzip takes an empty file for an empty archive; an empty document is no archive at all.
    if (bytes.empty())
        throw_not_an_archive(error_text(ZIP_ER_NOZIP));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw_not_an_archive(reason);
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (m_archive == nullptr) {
        zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw_not_an_archive(reason);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive() { zip_discard(m_archive); }

std::optional<std::string> ZipArchive::read_member(const std::string& name) const
{
    const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), 0);
    if (index < 0)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        throw ProjectError("Cannot read \"" + name + "\" in the archive: " + zip_strerror(m_archive) + ".");
    std::string content;
    // The declared size is only a hint: a forged one must not reserve gigabytes.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0)
        content.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, kLargestReservation)));
    std::array<char, 64 * 1024> buffer {};
    while (true) {
        const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
        if (count < 0)
            throw ProjectError("Cannot read \"" + name + "\" in the archive: " + zip_file_strerror(file.get()) + ".");
        if (count == 0)
            break;
        content.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return content;
}

} // namespace vormelle::document_import
