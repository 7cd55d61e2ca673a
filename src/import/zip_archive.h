#pragma once

#include "core/project/project_error.h"

#include <cstddef>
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

// How much of one member is unpacked at most: far above any script's text and styles, far below what would
// exhaust the memory of the machine running a show.
inline constexpr std::size_t kLargestMemberBytes = 64 * 1024 * 1024;

// A read-only ZIP archive over bytes held in memory; the bytes must outlive the archive.
class ZipArchive {
public:
    // Throws NotAnArchiveError when the bytes are not a ZIP archive, with the archive layer's reason. No member is
    // unpacked past `largest_member` bytes.
    explicit ZipArchive(std::string_view bytes, std::size_t largest_member = kLargestMemberBytes);
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // The member's uncompressed bytes, or nothing when the archive has no member of that exact name. Throws
    // ProjectError when the member exists but cannot be read (damaged, encrypted, unknown compression) or unpacks
    // to more than the archive's limit. The declared size is not trusted: the member is read until it ends or
    // passes the limit.
    std::optional<std::string> read_member(const std::string& name) const;

private:
    zip* m_archive = nullptr;
    std::size_t m_largest_member;
};

} // namespace vormelle::document_import
