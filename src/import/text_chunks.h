#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vormelle::document_import {

// Emphasis in force for a piece of text.
struct Emphasis {
    bool italic = false;
    bool bold = false;

    friend bool operator==(const Emphasis&, const Emphasis&) = default;
};

// A run of text with one emphasis. A "\n" inside the text ends a line; a tab stays a tab until compaction.
struct Chunk {
    std::string text;
    Emphasis emphasis;

    friend bool operator==(const Chunk&, const Chunk&) = default;
};

// The ordered runs of a document or of one paragraph. Appending keeps it minimal: empty text is dropped and text
// with the same emphasis as the last run is joined onto it.
class ChunkList {
public:
    void append(std::string_view text, Emphasis emphasis);
    const std::vector<Chunk>& chunks() const { return m_chunks; }
    bool empty() const { return m_chunks.empty(); }

private:
    std::vector<Chunk> m_chunks;
};

// Collapses every run of spaces and tabs to one space, then trims Unicode white space at both ends.
std::string collapse_blanks(std::string_view text);

// One line from the chunks that make it up: "" when blank, "*line*" when every non-blank run is italic,
// "**line**" when every one is bold, else each run wrapped in its own markers ("***" for both).
std::string format_chunks(const std::vector<Chunk>& line_chunks);

// Cuts the chunks at every "\n" and formats each line. A text ending with "\n" gives no trailing blank line.
std::vector<std::string> chunks_to_lines(const std::vector<Chunk>& chunks);

// The lines of one paragraph of a structured document: an empty paragraph is one blank line.
std::vector<std::string> paragraph_lines(const std::vector<Chunk>& chunks);

// Collapses and trims each line, keeps one blank line out of each run of them, joins with "\n" and trims the
// whole, so there is no blank line at either end.
std::string compact_output(const std::vector<std::string>& lines);

} // namespace vormelle::document_import
