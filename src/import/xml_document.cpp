#include "import/xml_document.h"

#include "core/text/text.h"

#include <libxml/parser.h>

#include <climits>
#include <mutex>

namespace vormelle::document_import {

namespace {

    std::string_view as_view(const xmlChar* value)
    {
        return value == nullptr ? std::string_view {} : std::string_view(reinterpret_cast<const char*>(value));
    }

    struct ContextDeleter {
        void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
    };

    // "(line N): reason", or ": reason" when the parser gave no line.
    std::string describe(const xmlError* error)
    {
        if (error == nullptr || error->message == nullptr)
            return ": not well-formed";
        const std::string message = text::trim(error->message);
        if (error->line > 0)
            return " (line " + std::to_string(error->line) + "): " + message;
        return ": " + message;
    }

} // namespace

XmlDocument::XmlDocument(std::string_view bytes, const std::string& part_name)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    const auto fail = [&part_name](const std::string& reason) {
        throw XmlParseError("The XML of " + part_name + " cannot be read" + reason + ".");
    };
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        fail(": too large");
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        fail(": out of memory");
    // Without XML_PARSE_NOENT entities are not substituted and without XML_PARSE_DTDLOAD no external DTD is
    // read; XML_PARSE_NONET forbids any network access. The tree is never changed, so small text nodes may be
    // stored compactly.
    constexpr int options
        = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
    m_document.reset(xmlCtxtReadMemory(
        context.get(), bytes.data(), static_cast<int>(bytes.size()), part_name.c_str(), nullptr, options));
    if (!m_document)
        fail(describe(xmlCtxtGetLastError(context.get())));
    if (root() == nullptr)
        fail(": no root element");
}

bool is_element(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

std::string_view node_text(const xmlNode* node)
{
    if (node == nullptr || (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE))
        return {};
    return as_view(node->content);
}

std::string_view local_name(const xmlNode* node) { return as_view(node->name); }

bool is_element_named(const xmlNode* node, std::string_view namespace_uri, std::string_view name)
{
    if (!is_element(node) || local_name(node) != name)
        return false;
    return node->ns != nullptr && as_view(node->ns->href) == namespace_uri;
}

xmlNode* first_child_named(const xmlNode* node, std::string_view namespace_uri, std::string_view name)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (is_element_named(child, namespace_uri, name))
            return child;
    }
    return nullptr;
}

std::optional<std::string> attribute(const xmlNode* node, std::string_view namespace_uri, std::string_view name)
{
    for (const xmlAttr* property = node->properties; property != nullptr; property = property->next) {
        if (as_view(property->name) != name || property->ns == nullptr || as_view(property->ns->href) != namespace_uri)
            continue;
        // Only the character data: an entity reference is never expanded, so nested entities cannot multiply.
        std::string value;
        for (const xmlNode* child = property->children; child != nullptr; child = child->next)
            value += node_text(child);
        return value;
    }
    return std::nullopt;
}

} // namespace vormelle::document_import
