#pragma once

#include "core/project/project_error.h"

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vormelle::document_import {

// The bytes are not well-formed XML; the message names the part and the parser's reason.
class XmlParseError : public ProjectError {
public:
    using ProjectError::ProjectError;
};

// A parsed, namespace-aware XML document. Parsing never touches the network, never loads external entities or
// DTDs and keeps the parser's limits on depth and size, so a hostile document cannot reach outside the file or
// blow up in memory.
class XmlDocument {
public:
    // Called at each element's end tag, its subtree complete and its ancestors still open. True when the element
    // and everything before it in the document are no longer needed: they are freed then (the root excepted).
    using ElementEnded = std::function<bool(xmlNode* element)>;

    // Throws XmlParseError naming `part_name` when the bytes do not parse.
    XmlDocument(std::string_view bytes, const std::string& part_name);
    // Parses the same bytes the same way, handing each element to `element_ended` as soon as its end tag is read. A
    // reader that takes what it needs as it goes then holds one part of the tree at a time: the whole tree of a long
    // document is many times its text, falls out of the processor's caches and costs more per byte the longer the
    // document. Exceptions of `element_ended` end the parse and reach the caller.
    XmlDocument(std::string_view bytes, const std::string& part_name, const ElementEnded& element_ended);

    xmlNode* root() const { return xmlDocGetRootElement(m_document.get()); }

private:
    struct Deleter {
        void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
    };
    std::unique_ptr<xmlDoc, Deleter> m_document;
};

bool is_element(const xmlNode* node);
// Character data of a text or CDATA node; empty for any other node.
std::string_view node_text(const xmlNode* node);
std::string_view local_name(const xmlNode* node);
// True for an element of that namespace and local name.
bool is_element_named(const xmlNode* node, std::string_view namespace_uri, std::string_view name);
// The first direct child element of that namespace and local name.
xmlNode* first_child_named(const xmlNode* node, std::string_view namespace_uri, std::string_view name);
// The value of a namespaced attribute, when present; entity references in it are left out.
std::optional<std::string> attribute(const xmlNode* node, std::string_view namespace_uri, std::string_view name);

// Calls `visit` on the elements of the tree under `root` (itself included) in document order, without recursion.
// `visit` returns whether to go on into the element's children: false leaves its whole subtree out.
template <typename Visit> void for_each_element_where(xmlNode* root, Visit visit)
{
    xmlNode* node = root;
    while (node != nullptr) {
        const bool descend = is_element(node) && visit(node);
        if (descend && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != nullptr && node != root && node->next == nullptr)
            node = node->parent;
        if (node == nullptr || node == root)
            break;
        node = node->next;
    }
}

// Calls `visit` on every element of the tree under `root` (itself included) in document order, without recursion.
template <typename Visit> void for_each_element(xmlNode* root, Visit visit)
{
    for_each_element_where(root, [&visit](xmlNode* element) {
        visit(element);
        return true;
    });
}

} // namespace vormelle::document_import
