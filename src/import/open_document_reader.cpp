// OpenDocument text (zipped .odt/.ott/.sxw or flat .fodt XML): paragraphs and headings as a reader sees them on
// screen, with every tracked change accepted and no comments; emphasis from the named and automatic styles, parents
// followed.

#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "import/text_chunks.h"
#include "import/xml_document.h"
#include "import/zip_archive.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vormelle::document_import {

namespace {

    constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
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

    // Parent chains longer than this are cut: real documents nest a few levels, a forged one may loop.
    constexpr int kMaxStyleDepth = 32;

    // A style as declared: each flag only when its own text properties set it, so a child can turn off what its
    // parent turns on.
    struct DeclaredStyle {
        std::string parent;
        std::optional<bool> italic;
        std::optional<bool> bold;
    };

    // The parts that hold the document: content.xml and, in a package, styles.xml with the named styles (a flat
    // document holds both in one XML).
    struct DocumentParts {
        std::string unpacked_content; // a package's content.xml; a flat document is read where it lies
        bool flat = false;
        std::optional<std::string> styles;

        std::string_view content(std::string_view bytes) const { return flat ? bytes : unpacked_content; }
    };

    bool looks_like_flat_open_document(std::string_view bytes)
    {
        const std::size_t first = bytes.find_first_not_of(" \t\n\r\v\f");
        if (first == std::string_view::npos || bytes[first] != '<')
            return false;
        return bytes.substr(0, 4096).find("office:document") != std::string_view::npos;
    }

    DocumentParts document_parts(std::string_view bytes)
    {
        try {
            const ZipArchive archive(bytes);
            auto content = archive.read_member("content.xml");
            if (!content)
                throw ProjectError(std::string(kIncompleteArchiveMessage));
            return DocumentParts { std::move(*content), false, archive.read_member("styles.xml") };
        } catch (const NotAnArchiveError&) {
            if (!looks_like_flat_open_document(bytes))
                throw ProjectError(std::string(kNotOpenDocumentMessage));
            return DocumentParts { {}, true, std::nullopt };
        }
    }

    // Every style:style with a name, wherever it stands; a later declaration of a name replaces an earlier one,
    // so the content's automatic styles win over the styles part. Only the exact values "italic" and "bold" turn
    // a flag on; any other value of the attribute turns it off.
    void declare_styles(xmlNode* root, std::unordered_map<std::string, DeclaredStyle>& declared)
    {
        for_each_element(root, [&declared](xmlNode* element) {
            if (!is_element_named(element, kStyleNamespace, "style"))
                return;
            const auto name = attribute(element, kStyleNamespace, "name");
            if (!name || name->empty())
                return;
            DeclaredStyle style;
            style.parent = attribute(element, kStyleNamespace, "parent-style-name").value_or(std::string());
            if (const xmlNode* properties = first_child_named(element, kStyleNamespace, "text-properties")) {
                if (const auto italic = attribute(properties, kFoNamespace, "font-style"))
                    style.italic = *italic == "italic";
                if (const auto bold = attribute(properties, kFoNamespace, "font-weight"))
                    style.bold = *bold == "bold";
            }
            declared[*name] = std::move(style);
        });
    }

    // Each style's emphasis: its own flags, else the nearest parent's that sets them.
    StyleMap resolve_styles(const std::unordered_map<std::string, DeclaredStyle>& declared)
    {
        StyleMap styles;
        for (const auto& [name, style] : declared) {
            std::optional<bool> italic = style.italic;
            std::optional<bool> bold = style.bold;
            const DeclaredStyle* current = &style;
            for (int depth = 0; depth < kMaxStyleDepth && (!italic || !bold) && !current->parent.empty(); ++depth) {
                const auto parent = declared.find(current->parent);
                if (parent == declared.end())
                    break;
                current = &parent->second;
                italic = italic ? italic : current->italic;
                bold = bold ? bold : current->bold;
            }
            styles[name] = Emphasis { italic.value_or(false), bold.value_or(false) };
        }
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

    // Kept for the change history or the reviewers, never shown as the document's text: deleted text of tracked
    // changes and comments (with their author and date).
    bool is_hidden_from_reader(const xmlNode* element)
    {
        return is_element_named(element, kTextNamespace, "tracked-changes")
            || is_element_named(element, kOfficeNamespace, "annotation")
            || is_element_named(element, kOfficeNamespace, "annotation-end");
    }

    bool is_paragraph(const xmlNode* element)
    {
        const std::string_view name = local_name(element);
        return name == "p" || name == "h";
    }

    // Every child is walked, whatever it is (links, notes, frames), except what a reader does not see and the
    // paragraphs nested inside (a note body, a frame's text box): those give lines of their own, after this one.
    // Spans can switch emphasis on but never off. The XML parser's depth limit bounds the recursion.
    void walk(const xmlNode* element, Emphasis emphasis, const StyleMap& styles, ChunkList& chunks)
    {
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (!is_element(child)) {
                chunks.append(node_text(child), emphasis);
                continue;
            }
            if (is_hidden_from_reader(child) || is_paragraph(child))
                continue;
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

    XmlDocument parse_part(std::string_view xml, const std::string& part_name)
    {
        try {
            return XmlDocument(xml, part_name);
        } catch (const XmlParseError&) {
            throw ProjectError(std::string(kUnreadableXmlMessage));
        }
    }

    void stream_part(std::string_view xml, const std::string& part_name, const XmlDocument::ElementEnded& ended)
    {
        try {
            const XmlDocument document(xml, part_name, ended);
        } catch (const XmlParseError&) {
            throw ProjectError(std::string(kUnreadableXmlMessage));
        }
    }

    // What a reader does not see, or a paragraph: read whole, nested paragraphs included, once complete.
    bool is_content_reading_unit(const xmlNode* element)
    {
        return is_hidden_from_reader(element) || is_paragraph(element);
    }

    // Whether an element lies within a reading unit or a style declaration, which are read, and let go, whole.
    struct ContentPlace {
        bool inside_unit = false;
        bool inside_style = false;
    };

    ContentPlace place_of(const xmlNode* element)
    {
        ContentPlace place;
        for (const xmlNode* ancestor = element->parent; is_element(ancestor); ancestor = ancestor->parent) {
            place.inside_unit = place.inside_unit || is_content_reading_unit(ancestor);
            place.inside_style = place.inside_style || is_element_named(ancestor, kStyleNamespace, "style");
        }
        return place;
    }

} // namespace

std::string read_odt(std::string_view bytes)
{
    const DocumentParts parts = document_parts(bytes);
    std::unordered_map<std::string, DeclaredStyle> declared;
    if (parts.styles)
        declare_styles(parse_part(*parts.styles, "styles.xml").root(), declared);
    // Styles count wherever the content declares them, even after the text that uses them. Documents declare them
    // before the body, so the content is read once as it streams by, its styles resolved at the first paragraph;
    // should a declaration come later, it is read a second time with every style known.
    std::optional<StyleMap> styles;
    bool declared_after_text = false;
    std::vector<std::string> lines;
    const auto read_content = [&](bool declaring) {
        lines.clear();
        const auto visit = [&](xmlNode* element) {
            if (is_hidden_from_reader(element))
                return false;
            if (is_paragraph(element)) {
                if (!styles)
                    styles = resolve_styles(declared);
                ChunkList chunks;
                walk(element, style_emphasis(*styles, element), *styles, chunks);
                for (std::string& line : paragraph_lines(chunks.chunks()))
                    lines.push_back(std::move(line));
            }
            return true;
        };
        stream_part(parts.content(bytes), "content.xml", [&](xmlNode* element) {
            const bool is_style = is_element_named(element, kStyleNamespace, "style");
            const bool is_unit = is_content_reading_unit(element);
            if (!is_style && !is_unit)
                return false;
            const ContentPlace place = place_of(element);
            if (is_style && declaring && !place.inside_style) {
                declare_styles(element, declared);
                declared_after_text = declared_after_text || styles.has_value();
            }
            if (is_unit && !place.inside_unit)
                for_each_element_where(element, visit);
            return !place.inside_unit && !place.inside_style;
        });
    };
    read_content(true);
    if (declared_after_text) {
        styles = resolve_styles(declared);
        read_content(false);
    }
    return compact_output(lines);
}

} // namespace vormelle::document_import
