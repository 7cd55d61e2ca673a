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

    constexpr std::array<std::string_view, 9> kBlockTags
        = { "p", "h1", "h2", "h3", "h4", "li", "div", "article", "section" };

    bool is_block_tag(std::string_view name)
    {
        for (const std::string_view block : kBlockTags) {
            if (name == block)
                return true;
        }
        return false;
    }

    class HtmlTextExtractor : public HtmlTokenHandler {
    public:
        void start_tag(std::string_view name) override
        {
            if (is_block_tag(name))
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
            if (is_block_tag(name))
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
