// Word documents in Office Open XML: every paragraph at any depth, emphasis from paragraph styles and run
// properties. Tracked changes, fields and other run containers are skipped with all they hold.

#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "import/text_chunks.h"
#include "import/xml_document.h"
#include "import/zip_archive.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace vormelle::document_import {

namespace {

    constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    constexpr std::string_view kDocumentPart = "word/document.xml";
    constexpr std::string_view kStylesPart = "word/styles.xml";

    using StyleMap = std::unordered_map<std::string, Emphasis>;

    // A flag element such as <w:i/> is on unless its value says otherwise.
    bool flag_is_on(const xmlNode* flag)
    {
        const auto value = attribute(flag, kWordNamespace, "val");
        if (!value)
            return true;
        constexpr std::array<std::string_view, 5> off_values = { "0", "off", "none", "False", "false" };
        for (const std::string_view off : off_values) {
            if (*value == off)
                return false;
        }
        return true;
    }

    // Applies the italic and bold flags of a run-properties element, when present, either way.
    Emphasis apply_run_properties(Emphasis emphasis, const xmlNode* owner)
    {
        const xmlNode* properties = first_child_named(owner, kWordNamespace, "rPr");
        if (properties == nullptr)
            return emphasis;
        if (const xmlNode* italic = first_child_named(properties, kWordNamespace, "i"))
            emphasis.italic = flag_is_on(italic);
        if (const xmlNode* bold = first_child_named(properties, kWordNamespace, "b"))
            emphasis.bold = flag_is_on(bold);
        return emphasis;
    }

    // Based-on styles and character styles are not followed.
    StyleMap read_styles(const ZipArchive& archive)
    {
        StyleMap styles;
        const auto styles_xml = archive.read_member(std::string(kStylesPart));
        if (!styles_xml)
            return styles;
        const XmlDocument document(*styles_xml, std::string(kStylesPart));
        for_each_element(document.root(), [&styles](xmlNode* element) {
            if (!is_element_named(element, kWordNamespace, "style"))
                return;
            const auto id = attribute(element, kWordNamespace, "styleId");
            if (id && !id->empty())
                styles[*id] = apply_run_properties(Emphasis {}, element);
        });
        return styles;
    }

    Emphasis paragraph_emphasis(const StyleMap& styles, const xmlNode* paragraph)
    {
        const xmlNode* properties = first_child_named(paragraph, kWordNamespace, "pPr");
        const xmlNode* style
            = properties == nullptr ? nullptr : first_child_named(properties, kWordNamespace, "pStyle");
        if (style == nullptr)
            return {};
        const auto name = attribute(style, kWordNamespace, "val");
        if (!name)
            return {};
        const auto found = styles.find(*name);
        return found == styles.end() ? Emphasis {} : found->second;
    }

    // The text of <w:t> is its character data up to its first child element.
    void append_element_text(const xmlNode* element, Emphasis emphasis, ChunkList& chunks)
    {
        for (const xmlNode* child = element->children; child != nullptr && !is_element(child); child = child->next)
            chunks.append(node_text(child), emphasis);
    }

    void read_run(const xmlNode* run, Emphasis paragraph, ChunkList& chunks)
    {
        const Emphasis emphasis = apply_run_properties(paragraph, run);
        for (const xmlNode* child = run->children; child != nullptr; child = child->next) {
            if (!is_element(child) || child->ns == nullptr)
                continue;
            if (is_element_named(child, kWordNamespace, "t"))
                append_element_text(child, emphasis, chunks);
            else if (is_element_named(child, kWordNamespace, "tab"))
                chunks.append("\t", emphasis);
            else if (is_element_named(child, kWordNamespace, "br") || is_element_named(child, kWordNamespace, "cr"))
                chunks.append("\n", emphasis);
        }
    }

    // Runs and hyperlinks are read; every other child (tracked insertions and deletions, fields, content
    // controls, smart tags, drawings) is skipped with all it contains. The XML parser's depth limit bounds the
    // recursion through nested hyperlinks.
    void read_runs(const xmlNode* container, Emphasis paragraph, ChunkList& chunks)
    {
        for (const xmlNode* child = container->children; child != nullptr; child = child->next) {
            if (is_element_named(child, kWordNamespace, "r"))
                read_run(child, paragraph, chunks);
            else if (is_element_named(child, kWordNamespace, "hyperlink"))
                read_runs(child, paragraph, chunks);
        }
    }

} // namespace

std::string read_docx(std::string_view bytes)
{
    const ZipArchive archive(bytes);
    const auto document_xml = archive.read_member(std::string(kDocumentPart));
    if (!document_xml)
        throw ProjectError("The archive has no \"" + std::string(kDocumentPart) + "\": it is not a Word document.");
    const StyleMap styles = read_styles(archive);
    const XmlDocument document(*document_xml, std::string(kDocumentPart));
    std::vector<std::string> lines;
    for_each_element(document.root(), [&](xmlNode* element) {
        if (!is_element_named(element, kWordNamespace, "p"))
            return;
        ChunkList chunks;
        read_runs(element, paragraph_emphasis(styles, element), chunks);
        for (std::string& line : paragraph_lines(chunks.chunks()))
            lines.push_back(std::move(line));
    });
    return compact_output(lines);
}

} // namespace vormelle::document_import
