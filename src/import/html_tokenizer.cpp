/*
 * Splits HTML into text, start tags and end tags in one forward pass, reporting each to an
 * HtmlTokenHandler in document order. run finds the next "<", emits the text before it and lets
 * markup decide whether a tag, comment, bogus comment or literal "<" follows; each moves the
 * shared cursor m_position. After a start tag of a raw-text element, raw_text takes everything up
 * to its end tag as text. Input that ends inside a tag, comment or bogus comment stops the pass,
 * and that unfinished markup produces nothing.
 */
#include "import/html_tokenizer.h"

#include "import/html_character_references.h"

#include <array>
#include <optional>
#include <string>

namespace vormelle::document_import {

namespace {

    // Raw text is passed on as written; escapable raw text has its character references resolved,
    // as normal text does.
    enum class ContentModel { normal, raw_text, escapable_raw_text };

    constexpr std::array<std::string_view, 6> kRawTextElements
        = { "script", "style", "xmp", "iframe", "noembed", "noframes" };
    constexpr std::array<std::string_view, 2> kEscapableRawTextElements = { "title", "textarea" };

    bool is_ascii_alpha(char character)
    {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    }

    bool is_html_space(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\f';
    }

    char ascii_lower(char character)
    {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    }

    template <std::size_t N> bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names)
    {
        for (const std::string_view candidate : names) {
            if (name == candidate)
                return true;
        }
        return false;
    }

    struct Tag {
        std::string name;
        bool end = false;
        bool self_closing = false;
        std::size_t length = 0; // bytes from "<" to ">" inclusive
    };

    class HtmlTokenizer {
    public:
        HtmlTokenizer(std::string_view html, HtmlTokenHandler& handler)
            : m_html(html)
            , m_handler(handler)
        {
        }

        void run()
        {
            while (m_position < m_html.size()) {
                const std::size_t open = m_html.find('<', m_position);
                emit_text(m_html.substr(
                    m_position, open == std::string_view::npos ? std::string_view::npos : open - m_position));
                if (open == std::string_view::npos)
                    return;
                m_position = open;
                // False means the input ended inside markup, and nothing after it is reported.
                if (!markup())
                    return;
            }
        }

    private:
        void emit_text(std::string_view text, bool resolve = true)
        {
            if (text.empty())
                return;
            // Text without "&" goes to the handler as a view into the input, not copied; raw text
            // skips resolving even with "&".
            if (resolve && text.find('&') != std::string_view::npos)
                m_handler.text(resolve_character_references(text));
            else
                m_handler.text(text);
        }

        // At "<": handles one piece of markup. Returns false when the input ended inside it.
        bool markup()
        {
            const std::string_view rest = m_html.substr(m_position);
            if (rest.size() >= 2 && is_ascii_alpha(rest[1]))
                return tag(false);
            if (rest.size() >= 3 && rest[1] == '/' && is_ascii_alpha(rest[2]))
                return tag(true);
            // Order matters: "<!--" is tested before the general "<!", and "</>" before "</", or
            // comments and empty end tags would be taken as bogus comments.
            if (rest.substr(0, 4) == "<!--")
                return comment();
            if (rest.substr(0, 3) == "</>") {
                m_position += 3;
                return true;
            }
            if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "</")
                return bogus_comment();
            // A "<" that starts no markup is text.
            m_handler.text("<");
            // In "a < b" the handler gets "a ", "<" and " b" as three separate text calls.
            ++m_position;
            return true;
        }

        bool tag(bool end)
        {
            const std::optional<Tag> parsed = parse_tag(end);
            if (!parsed)
                return false;
            // The cursor moves past ">" before the handler is called, so raw_text below starts
            // right after the tag.
            m_position += parsed->length;
            if (parsed->end) {
                m_handler.end_tag(parsed->name);
                return true;
            }
            m_handler.start_tag(parsed->name);
            // A self-closing start tag is reported as start then end and never enters raw text, so
            // "<script/>" does not swallow what follows.
            if (parsed->self_closing) {
                m_handler.end_tag(parsed->name);
                return true;
            }
            if (is_one_of(parsed->name, kRawTextElements))
                raw_text(parsed->name, ContentModel::raw_text);
            else if (is_one_of(parsed->name, kEscapableRawTextElements))
                raw_text(parsed->name, ContentModel::escapable_raw_text);
            return true;
        }

        // Name, then attributes skipped with their quoting respected, so a ">" inside a quoted value does not end
        // the tag.
        std::optional<Tag> parse_tag(bool end) const
        {
            Tag tag;
            tag.end = end;
            std::size_t position = m_position + (end ? 2 : 1);
            // The name runs to white space, "/" or ">" and is lower-cased for ASCII only, so
            // "<BR/>" is reported as "br".
            while (position < m_html.size() && !is_html_space(m_html[position]) && m_html[position] != '/'
                && m_html[position] != '>') {
                tag.name += ascii_lower(m_html[position]);
                ++position;
            }
            while (position < m_html.size()) {
                const char character = m_html[position];
                if (character == '>') {
                    tag.length = position + 1 - m_position;
                    return tag;
                }
                // A "/" not followed by ">" is skipped; "/>" on an end tag does not make it
                // self-closing.
                if (character == '/') {
                    ++position;
                    if (position < m_html.size() && m_html[position] == '>')
                        tag.self_closing = !end;
                    continue;
                }
                if (is_html_space(character)) {
                    ++position;
                    continue;
                }
                position = skip_attribute(position);
            }
            // No ">" before the end of the input: the tag is not reported and run stops.
            return std::nullopt;
        }

        std::size_t skip_attribute(std::size_t position) const
        {
            // The first character of a name may be "=", which is then part of the name.
            ++position;
            while (position < m_html.size() && !is_html_space(m_html[position]) && m_html[position] != '/'
                && m_html[position] != '>' && m_html[position] != '=')
                ++position;
            std::size_t after_name = position;
            while (after_name < m_html.size() && is_html_space(m_html[after_name]))
                ++after_name;
            // No "=" after the name means a valueless attribute; only the name is consumed.
            if (after_name >= m_html.size() || m_html[after_name] != '=')
                return position;
            position = after_name + 1;
            while (position < m_html.size() && is_html_space(m_html[position]))
                ++position;
            if (position >= m_html.size())
                return position;
            const char quote = m_html[position];
            // A quoted value ends at the same quote, so title="a>b" does not end the tag at its
            // ">"; an unclosed quote takes the rest of the input and the tag then fails.
            if (quote == '"' || quote == '\'') {
                const std::size_t closing = m_html.find(quote, position + 1);
                return closing == std::string_view::npos ? m_html.size() : closing + 1;
            }
            // An unquoted value ends at white space or ">" but not at "/", so in href=a/> the "/"
            // belongs to the value and the tag is not self-closing.
            while (position < m_html.size() && !is_html_space(m_html[position]) && m_html[position] != '>')
                ++position;
            return position;
        }

        // "<!-->" and "<!--->" are complete empty comments; otherwise the comment ends at "-->" or "--!>", or at
        // the end of the input.
        bool comment()
        {
            const std::size_t body = m_position + 4;
            const std::string_view rest = m_html.substr(body);
            // rest is not empty on this branch, so rest[0] is in range: "<!-->" moves past one
            // character, "<!--->" past two.
            if (rest.substr(0, 1) == ">" || rest.substr(0, 2) == "->") {
                m_position = body + (rest[0] == '>' ? 1 : 2);
                return true;
            }
            std::size_t end = body;
            while (true) {
                end = m_html.find("--", end);
                if (end == std::string_view::npos) {
                    // An unfinished comment takes the rest of the input.
                    m_position = m_html.size();
                    return false;
                }
                if (m_html.substr(end + 2, 1) == ">") {
                    m_position = end + 3;
                    return true;
                }
                if (m_html.substr(end + 2, 2) == "!>") {
                    m_position = end + 4;
                    return true;
                }
                // Moving on by one byte, not two, still finds "-->" at the end of "--->".
                ++end;
            }
        }

        // Doctypes, processing instructions, CDATA sections and malformed end tags: dropped up to the next ">".
        bool bogus_comment()
        {
            // The search starts after "<!", "<?" or "</", so "<!DOCTYPE html>" is dropped whole.
            const std::size_t close = m_html.find('>', m_position + 2);
            if (close == std::string_view::npos) {
                m_position = m_html.size();
                return false;
            }
            m_position = close + 1;
            return true;
        }

        // Everything up to "</name" followed by a space, "/" or ">" is text; the end tag is then read as a tag.
        void raw_text(std::string_view name, ContentModel model)
        {
            std::size_t search = m_position;
            std::size_t end = std::string_view::npos;
            while (true) {
                const std::size_t candidate = m_html.find("</", search);
                if (candidate == std::string_view::npos)
                    break;
                // A "</" that starts some other end tag, such as "</b>" inside a script, stays
                // part of the content.
                if (closes(candidate, name)) {
                    end = candidate;
                    break;
                }
                search = candidate + 2;
            }
            const std::string_view content
                = m_html.substr(m_position, end == std::string_view::npos ? std::string_view::npos : end - m_position);
            emit_text(content, model == ContentModel::escapable_raw_text);
            // The cursor stops at the end tag, which run reads next as an ordinary end tag; with
            // none, the rest of the input is content.
            m_position = end == std::string_view::npos ? m_html.size() : end;
        }

        bool closes(std::size_t position, std::string_view name) const
        {
            const std::size_t name_start = position + 2;
            // The length check comes first so the comparison never indexes past the input.
            if (m_html.size() - name_start < name.size())
                return false;
            for (std::size_t index = 0; index < name.size(); ++index) {
                if (ascii_lower(m_html[name_start + index]) != name[index])
                    return false;
            }
            const std::size_t after = name_start + name.size();
            // The name must be followed by white space, "/" or ">": "</scripts>" does not close a
            // script, nor does "</script" at the very end of the input.
            return after < m_html.size()
                && (is_html_space(m_html[after]) || m_html[after] == '/' || m_html[after] == '>');
        }

        // A view: the string given to tokenize_html must stay alive for the whole call, as text
        // handed to the handler may point into it.
        std::string_view m_html;
        HtmlTokenHandler& m_handler;
        std::size_t m_position = 0;
    };

} // namespace

// A fresh tokenizer per call, so no state carries from one document to the next.
void tokenize_html(std::string_view html, HtmlTokenHandler& handler) { HtmlTokenizer(html, handler).run(); }

} // namespace vormelle::document_import
