// HTML: block tags make line breaks, i/em and b/strong make emphasis. Every start tag other than "br" saves the
// emphasis and every end tag restores the last one saved, whichever tag saved it: the tags are taken as written,
// not as a browser would repair them.

#include "import/byte_decoding.h"
#include "import/document_readers.h"
#include "import/html_tokenizer.h"
#include "import/text_chunks.h"

#include <array>
#include <vector>

namespace vormelle::document_import {

namespace {

    // Blocks as a browser lays them out: a quoted block under a bold name or a list entry begins a line of its
    // own, so a speaker set apart from the speech ("<b>NAME</b><blockquote>") is never glued to it.
    constexpr std::array<std::string_view, 18> kBlockTags = { "p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "div",
        "article", "section", "blockquote", "ul", "ol", "dl", "dt", "dd", "pre" };
    // Each row and each cell of a table begins a line, without the blank line between blocks: a table is one
    // stretch of the play, its cells the lines a word processor would give them.
    constexpr std::array<std::string_view, 4> kTableLineTags = { "table", "td", "th", "caption" };

    bool is_block_tag(std::string_view name)
    {
        for (const std::string_view block : kBlockTags) {
            if (name == block)
                return true;
        }
        return false;
    }

    bool starts_table_line(std::string_view name)
    {
        for (const std::string_view tag : kTableLineTags) {
            if (name == tag)
                return true;
        }
        return false;
    }

    class HtmlTextExtractor : public HtmlTokenHandler {
    public:
        void start_tag(std::string_view name) override
        {
            if (is_block_tag(name) || starts_table_line(name))
                m_chunks.append("\n", m_emphasis);
            if (name == "br") {
                m_chunks.append("\n", m_emphasis);
                return;
            }
            m_saved.push_back(m_emphasis);
            if (name == "i" || name == "em")
                m_emphasis.italic = true;
            else if (name == "b" || name == "strong")
                m_emphasis.bold = true;
        }

        void end_tag(std::string_view name) override
        {
            if (!m_saved.empty()) {
                m_emphasis = m_saved.back();
                m_saved.pop_back();
            }
            if (is_block_tag(name) || name == "table")
                m_chunks.append("\n", m_emphasis);
        }

        // A line break in the source is white space, as a browser shows it: pages wrapped by their writer must not
        // cut sentences in two. Lines come from block tags and <br>.
        void text(std::string_view text) override
        {
            std::string spaced(text);
            for (char& character : spaced) {
                if (character == '\n' || character == '\r')
                    character = ' ';
            }
            m_chunks.append(spaced, m_emphasis);
        }

        const std::vector<Chunk>& chunks() const { return m_chunks.chunks(); }

    private:
        Emphasis m_emphasis;
        std::vector<Emphasis> m_saved;
        ChunkList m_chunks;
    };

} // namespace

std::string read_html(std::string_view bytes)
{
    const std::string text = decode_bytes(bytes);
    HtmlTextExtractor extractor;
    tokenize_html(text, extractor);
    return compact_output(chunks_to_lines(extractor.chunks()));
}

} // namespace vormelle::document_import
