#pragma once

#include <string_view>

namespace vormelle::document_import {

// Receives the tokens of an HTML text in the order they are written. Tag names come lower-cased (ASCII);
// attributes are not reported. Text may arrive in several pieces.
class HtmlTokenHandler {
public:
    virtual ~HtmlTokenHandler() = default;
    virtual void start_tag(std::string_view name) = 0;
    virtual void end_tag(std::string_view name) = 0;
    virtual void text(std::string_view text) = 0;
};

// Tokenizes HTML without building a tree, so tags are reported exactly as written, unbalanced ones included.
// Comments, doctypes and processing instructions are dropped; character references in text are resolved once;
// a self-closing tag ("<br/>") is reported as its start tag followed by its end tag. The content of "script",
// "style", "xmp", "iframe", "noembed" and "noframes" is raw text up to the matching end tag, and that of "title"
// and "textarea" is text with references resolved but no tags. A tag cut off by the end of the input is dropped.
// Cost is linear in the input.
void tokenize_html(std::string_view html, HtmlTokenHandler& handler);

} // namespace vormelle::document_import
