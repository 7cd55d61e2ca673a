/*
 * Turns runs of text tagged with italic and bold into marked-up lines of plain text.
 * ChunkList::append builds a minimal run list, chunks_to_lines cuts it at each "\n" and hands each
 * line's runs to format_chunks, which places "*", "**" or "***" markers. compact_output then
 * collapses blanks line by line and joins the lines with "\n", keeping at most one blank line in a
 * row. collapse_blanks is the shared step that turns blank runs into single spaces and trims each
 * result.
 */
#include "import/text_chunks.h"

#include "core/text/text.h"

namespace vormelle::document_import {

namespace {

    bool is_space_or_tab(char character) { return character == ' ' || character == '\t'; }

    // True when every run with non-blank text has the flag; blank runs count for nothing, and an
    // empty list gives true.
    bool all_carry(const std::vector<Chunk>& line_chunks, bool Emphasis::*flag)
    {
        for (const Chunk& chunk : line_chunks) {
            if (!text::trim_view(chunk.text).empty() && !(chunk.emphasis.*flag))
                return false;
        }
        return true;
    }

    std::string joined_text(const std::vector<Chunk>& line_chunks)
    {
        std::string joined;
        for (const Chunk& chunk : line_chunks)
            joined += chunk.text;
        return joined;
    }

} // namespace

void ChunkList::append(std::string_view text, Emphasis emphasis)
{
    if (text.empty())
        return;
    // For example, appending "a" and then "b" with equal emphasis leaves one run "ab" rather than
    // two.
    if (!m_chunks.empty() && m_chunks.back().emphasis == emphasis)
        m_chunks.back().text += text;
    else
        m_chunks.push_back(Chunk { std::string(text), emphasis });
}

std::string collapse_blanks(std::string_view text)
{
    std::string collapsed;
    collapsed.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (is_space_or_tab(text[index])) {
            // Only the first blank of a run adds a space: "a \t b" becomes "a b".
            if (index == 0 || !is_space_or_tab(text[index - 1]))
                collapsed += ' ';
            continue;
        }
        collapsed += text[index];
    }
    return std::string(text::trim_view(collapsed));
}

std::string format_chunks(const std::vector<Chunk>& line_chunks)
{
    const std::string joined = collapse_blanks(joined_text(line_chunks));
    if (joined.empty())
        return {};
    // Emphasis that covers the whole line is marked once around it; italic wins over bold.
    if (all_carry(line_chunks, &Emphasis::italic))
        return "*" + joined + "*";
    // Runs "Hi " (bold) and "there" (bold and italic) fail the italic test because "Hi " is not
    // italic, so the result is "**Hi there**".
    if (all_carry(line_chunks, &Emphasis::bold))
        return "**" + joined + "**";
    std::string marked;
    for (const Chunk& chunk : line_chunks) {
        // Blank runs are copied without markers, so no empty "** **" pair appears; the final
        // collapse merges their spaces.
        if (text::trim_view(chunk.text).empty()) {
            marked += chunk.text;
            continue;
        }
        const char* marker = "";
        if (chunk.emphasis.italic && chunk.emphasis.bold)
            marker = "***";
        else if (chunk.emphasis.italic)
            marker = "*";
        else if (chunk.emphasis.bold)
            marker = "**";
        marked += marker;
        marked += chunk.text;
        marked += marker;
    }
    return collapse_blanks(marked);
}

std::vector<std::string> chunks_to_lines(const std::vector<Chunk>& chunks)
{
    std::vector<std::string> lines;
    std::vector<Chunk> current;
    for (const Chunk& chunk : chunks) {
        std::string_view rest = chunk.text;
        while (true) {
            const std::size_t line_end = rest.find('\n');
            // With no "\n" left, line_end is npos and substr takes the whole rest.
            const std::string_view piece = rest.substr(0, line_end);
            if (!piece.empty())
                current.push_back(Chunk { std::string(piece), chunk.emphasis });
            if (line_end == std::string_view::npos)
                break;
            // Every "\n" closes a line, even with no runs, which gives "": "a\n\nb" yields "a",
            // "", "b".
            lines.push_back(format_chunks(current));
            current.clear();
            rest.remove_prefix(line_end + 1);
        }
    }
    // A text ending in "\n" leaves nothing here, so no extra blank line is added.
    if (!current.empty())
        lines.push_back(format_chunks(current));
    return lines;
}

std::vector<std::string> paragraph_lines(const std::vector<Chunk>& chunks)
{
    std::vector<std::string> lines = chunks_to_lines(chunks);
    // An empty paragraph still yields one blank line, so it separates the text around it in
    // compact_output.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

std::string compact_output(const std::vector<std::string>& lines)
{
    std::string out;
    bool last_kept_blank = true; // so blank lines at the start are dropped
    for (const std::string& line : lines) {
        const std::string compacted = collapse_blanks(line);
        // ["", "a", "", "", "b", ""] drops the first and fourth lines, builds "a\n\nb\n", and the
        // trailing "\n" is then removed.
        if (compacted.empty() && last_kept_blank)
            continue;
        if (!out.empty())
            out += '\n';
        out += compacted;
        last_kept_blank = compacted.empty();
    }
    // Every kept line is trimmed and the first is not blank, so only a final blank line can be left over.
    if (last_kept_blank && !out.empty())
        out.pop_back();
    return out;
}

} // namespace vormelle::document_import
