/*
 * Builds the bytes of a ZIP archive for tests: libzip writes the given members to a file inside a
 * ScratchDir, and that file is then read back whole with read_file.
 */
#include "zip_writer.h"

#include "support/scratch_dir.h"

#include <zip.h>

#include <stdexcept>

namespace vormelle::testing {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& members)
{
    const ScratchDir scratch;
    const auto path = scratch / "archive.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create a test archive");
    for (const auto& [name, content] : members) {
        // The buffer source borrows the caller's content without freeing it, and libzip reads it
        // only at zip_close, so every content string must outlive the loop.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // ZIP_FL_OVERWRITE lets a repeated name replace the earlier member; on failure the source
        // is freed here because libzip takes it over only when zip_file_add succeeds.
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add a test archive member");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write a test archive");
    }
    return read_file(path);
}

} // namespace vormelle::testing
