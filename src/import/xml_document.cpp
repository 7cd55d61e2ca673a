#include "import/xml_document.h"

#include "core/text/text.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <climits>
#include <exception>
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

    // What the parser's end-of-element hook needs: the reader's callback, and its exception to carry past the
    // parser's C frames.
    struct ElementStream {
        const XmlDocument::ElementEnded* element_ended = nullptr;
        std::exception_ptr failure;
    };

    // Frees `element` and, at every level up to the root, the siblings before it and before each of its ancestors:
    // all that lies before it in the document, apart from the root and what stands outside the root.
    void release_through(xmlNode* element)
    {
        for (xmlNode* node = element; node->parent != nullptr && is_element(node->parent); node = node->parent) {
            xmlNode* parent = node->parent;
            while (parent->children != node) {
                xmlNode* earlier = parent->children;
                xmlUnlinkNode(earlier);
                xmlFreeNode(earlier);
            }
        }
        if (element->parent != nullptr && is_element(element->parent)) {
            xmlUnlinkNode(element);
            xmlFreeNode(element);
        }
    }

    // The tree builder's own end of element, then the reader's turn with the element it closed.
    void end_streamed_element(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri)
    {
        auto* parser = static_cast<xmlParserCtxt*>(context);
        xmlNode* element = parser->node;
        xmlSAX2EndElementNs(context, name, prefix, uri);
        auto* stream = static_cast<ElementStream*>(parser->_private);
        if (element == nullptr || stream == nullptr || stream->failure)
            return;
        try {
            if ((*stream->element_ended)(element))
                release_through(element);
        } catch (...) {
            stream->failure = std::current_exception();
            xmlStopParser(parser);
        }
    }

} // namespace

XmlDocument::XmlDocument(std::string_view bytes, const std::string& part_name)
    : XmlDocument(bytes, part_name, ElementEnded())
{
}

XmlDocument::XmlDocument(std::string_view bytes, const std::string& part_name, const ElementEnded& element_ended)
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
    ElementStream stream { &element_ended, nullptr };
    if (element_ended) {
        context->_private = &stream;
        context->sax->endElementNs = end_streamed_element;
    }
    m_document.reset(xmlCtxtReadMemory(
        context.get(), bytes.data(), static_cast<int>(bytes.size()), part_name.c_str(), nullptr, options));
    if (stream.failure)
        std::rethrow_exception(stream.failure);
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
