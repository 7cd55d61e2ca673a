// OpenDocument text (zipped .odt/.ott/.sxw or flat .fodt XML): paragraphs and headings, emphasis from the automatic
// styles of the content part.

#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "import/text_chunks.h"
#include "import/xml_document.h"
#include "import/zip_archive.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

namespace vormelle::document_import {

namespace {

    constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    constexpr std::string_view kStyleNamespace = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    constexpr std::string_view kFoNamespace = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";

    constexpr std::string_view kIncompleteArchiveMessage
        = "Ce fichier ressemble a une archive, mais ce n'est pas un ODT complet: le fichier interne content.xml est "
          "absent.";
    constexpr std::string_view kNotOpenDocumentMessage
        = "Ce fichier porte l'extension .odt, mais ce n'est pas un ODT valide. Un .odt LibreOffice standard est deja "
          "une archive interne; il ne faut pas le zipper. Essaie de l'ouvrir dans LibreOffice/Word puis de faire "
          "'Enregistrer sous' en .odt ou .docx.";
    constexpr std::string_view kUnreadableXmlMessage = "Impossible de lire le contenu XML du document OpenDocument.";

    // Spaces beyond this many are collapsed to one in the output anyway; the cap keeps a forged count from
    // allocating gigabytes.
    constexpr long kMaxSpacesPerElement = 1024;

    using StyleMap = std::unordered_map<std::string, Emphasis>;

    bool looks_like_flat_open_document(std::string_view bytes)
    {
        const std::size_t first = bytes.find_first_not_of(" \t\n\r\v\f");
        if (first == std::string_view::npos || bytes[first] != '<')
            return false;
        return bytes.substr(0, 4096).find("office:document") != std::string_view::npos;
    }

    std::string content_xml(std::string_view bytes)
    {
        try {
            const ZipArchive archive(bytes);
            auto content = archive.read_member("content.xml");
            if (!content)
                throw ProjectError(std::string(kIncompleteArchiveMessage));
            return std::move(*content);
        } catch (const NotAnArchiveError&) {
            if (!looks_like_flat_open_document(bytes))
                throw ProjectError(std::string(kNotOpenDocumentMessage));
            return std::string(bytes);
        }
    }

    // Only the exact values "italic" and "bold" count; parent styles are not followed.
    StyleMap read_styles(xmlNode* root)
    {
        StyleMap styles;
        for_each_element(root, [&styles](xmlNode* element) {
            if (!is_element_named(element, kStyleNamespace, "style"))
                return;
            const auto name = attribute(element, kStyleNamespace, "name");
            if (!name || name->empty())
                return;
            Emphasis emphasis;
            if (const xmlNode* properties = first_child_named(element, kStyleNamespace, "text-properties")) {
                emphasis.italic = attribute(properties, kFoNamespace, "font-style") == "italic";
                emphasis.bold = attribute(properties, kFoNamespace, "font-weight") == "bold";
            }
            styles[*name] = emphasis;
        });
        return styles;
    }

    Emphasis style_emphasis(const StyleMap& styles, const xmlNode* element)
    {
        const auto name = attribute(element, kTextNamespace, "style-name");
        if (!name)
            return {};
        const auto found = styles.find(*name);
        return found == styles.end() ? Emphasis {} : found->second;
    }

    long space_count(const xmlNode* element)
    {
        const auto count_text = attribute(element, kTextNamespace, "c");
        long count = 1;
        if (count_text && !count_text->empty()) {
            const char* begin = count_text->data();
            const char* end = begin + count_text->size();
            const auto [stop, error] = std::from_chars(begin, end, count);
            if (error == std::errc::result_out_of_range)
                count = kMaxSpacesPerElement;
            else if (error != std::errc {} || stop != end)
                count = 1;
        }
        return std::clamp(count, 1L, kMaxSpacesPerElement);
    }

    // Every child is walked, whatever it is (links, notes, frames, nested paragraphs); spans can switch emphasis
    // on but never off. The XML parser's depth limit bounds the recursion.
    void walk(const xmlNode* element, Emphasis emphasis, const StyleMap& styles, ChunkList& chunks)
    {
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (!is_element(child)) {
                chunks.append(node_text(child), emphasis);
                continue;
            }
            Emphasis child_emphasis = emphasis;
            const std::string_view name = local_name(child);
            if (name == "span") {
                const Emphasis span = style_emphasis(styles, child);
                child_emphasis.italic = child_emphasis.italic || span.italic;
                child_emphasis.bold = child_emphasis.bold || span.bold;
            } else if (name == "s") {
                chunks.append(std::string(static_cast<std::size_t>(space_count(child)), ' '), emphasis);
            } else if (name == "tab") {
                chunks.append("\t", emphasis);
            } else if (name == "line-break") {
                chunks.append("\n", emphasis);
            }
            walk(child, child_emphasis, styles, chunks);
        }
    }

} // namespace

std::string read_odt(std::string_view bytes)
{
    const std::string xml = content_xml(bytes);
    std::optional<XmlDocument> document;
    try {
        document.emplace(xml, "content.xml");
    } catch (const XmlParseError&) {
        throw ProjectError(std::string(kUnreadableXmlMessage));
    }
    const StyleMap styles = read_styles(document->root());
    std::vector<std::string> lines;
    for_each_element(document->root(), [&](xmlNode* element) {
        const std::string_view name = local_name(element);
        if (name != "p" && name != "h")
            return;
        ChunkList chunks;
        walk(element, style_emphasis(styles, element), styles, chunks);
        for (std::string& line : paragraph_lines(chunks.chunks()))
            lines.push_back(std::move(line));
    });
    return compact_output(lines);
}

} // namespace vormelle::document_import
