#pragma once

#include "core/project/project_error.h"

#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace vormelle::document_import {

// The bytes are not a ZIP archive at all (as opposed to an archive that lacks a member or cannot be read).
class NotAnArchiveError : public ProjectError {
public:
    using ProjectError::ProjectError;
};

// A read-only ZIP archive over bytes held in memory; the bytes must outlive the archive.
class ZipArchive {
public:
    // Throws NotAnArchiveError when the bytes are not a ZIP archive, with the archive layer's reason.
    explicit ZipArchive(std::string_view bytes);
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // The member's uncompressed bytes, or nothing when the archive has no member of that exact name. Throws
    // ProjectError when the member exists but cannot be read (damaged, encrypted, unknown compression). The
    // declared size is not trusted: the member is read until it ends.
    std::optional<std::string> read_member(const std::string& name) const;

private:
    zip* m_archive = nullptr;
};

} // namespace vormelle::document_import
