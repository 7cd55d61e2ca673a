// Word documents in Office Open XML: every paragraph at any depth, read as a reader sees it on screen with every
// tracked change accepted and no comments; emphasis from paragraph and character styles (based-on styles
// followed) and run properties.

#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "import/text_chunks.h"
#include "import/xml_document.h"
#include "import/zip_archive.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vormelle::document_import {

namespace {

    constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    constexpr std::string_view kDocumentPart = "word/document.xml";
    constexpr std::string_view kStylesPart = "word/styles.xml";

    // Emphasis flags as a style or a run sets them: absent where it leaves the flag as it was.
    struct EmphasisChange {
        std::optional<bool> italic;
        std::optional<bool> bold;

        Emphasis applied_to(Emphasis emphasis) const
        {
            return Emphasis { italic.value_or(emphasis.italic), bold.value_or(emphasis.bold) };
        }
    };

    using StyleChanges = std::unordered_map<std::string, EmphasisChange>;

    // Based-on chains longer than this are cut: real documents nest a few levels, a forged one may loop.
    constexpr int kMaxBasedOnDepth = 32;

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

    // The italic and bold flags of an element's run properties, each when present.
    EmphasisChange run_properties(const xmlNode* owner)
    {
        EmphasisChange change;
        const xmlNode* properties = first_child_named(owner, kWordNamespace, "rPr");
        if (properties == nullptr)
            return change;
        if (const xmlNode* italic = first_child_named(properties, kWordNamespace, "i"))
            change.italic = flag_is_on(italic);
        if (const xmlNode* bold = first_child_named(properties, kWordNamespace, "b"))
            change.bold = flag_is_on(bold);
        return change;
    }

    std::optional<std::string> child_value(const xmlNode* owner, std::string_view name)
    {
        const xmlNode* child = first_child_named(owner, kWordNamespace, name);
        return child == nullptr ? std::nullopt : attribute(child, kWordNamespace, "val");
    }

    // Paragraph and character styles by id, each with the flags of its based-on chain filled in where it sets
    // none of its own.
    StyleChanges read_styles(const ZipArchive& archive)
    {
        struct Declared {
            std::string based_on;
            EmphasisChange change;
        };
        std::unordered_map<std::string, Declared> declared;
        const auto styles_xml = archive.read_member(std::string(kStylesPart));
        if (!styles_xml)
            return {};
        const XmlDocument document(*styles_xml, std::string(kStylesPart));
        for_each_element(document.root(), [&declared](xmlNode* element) {
            if (!is_element_named(element, kWordNamespace, "style"))
                return;
            const auto id = attribute(element, kWordNamespace, "styleId");
            if (id && !id->empty())
                declared[*id]
                    = Declared { child_value(element, "basedOn").value_or(std::string()), run_properties(element) };
        });
        StyleChanges styles;
        for (const auto& [id, style] : declared) {
            EmphasisChange change = style.change;
            const Declared* current = &style;
            for (int depth = 0;
                 depth < kMaxBasedOnDepth && (!change.italic || !change.bold) && !current->based_on.empty(); ++depth) {
                const auto parent = declared.find(current->based_on);
                if (parent == declared.end())
                    break;
                current = &parent->second;
                change.italic = change.italic ? change.italic : current->change.italic;
                change.bold = change.bold ? change.bold : current->change.bold;
            }
            styles[id] = change;
        }
        return styles;
    }

    EmphasisChange style_change(const StyleChanges& styles, const std::optional<std::string>& id)
    {
        if (!id)
            return {};
        const auto found = styles.find(*id);
        return found == styles.end() ? EmphasisChange {} : found->second;
    }

    Emphasis paragraph_emphasis(const StyleChanges& styles, const xmlNode* paragraph)
    {
        const xmlNode* properties = first_child_named(paragraph, kWordNamespace, "pPr");
        if (properties == nullptr)
            return {};
        return style_change(styles, child_value(properties, "pStyle")).applied_to(Emphasis {});
    }

    // A paragraph whose mark is a tracked deletion joins the next paragraph once the change is accepted.
    bool paragraph_mark_deleted(const xmlNode* paragraph)
    {
        const xmlNode* properties = first_child_named(paragraph, kWordNamespace, "pPr");
        const xmlNode* mark = properties == nullptr ? nullptr : first_child_named(properties, kWordNamespace, "rPr");
        return mark != nullptr && first_child_named(mark, kWordNamespace, "del") != nullptr;
    }

    // The text of <w:t> is its character data up to its first child element.
    void append_element_text(const xmlNode* element, Emphasis emphasis, ChunkList& chunks)
    {
        for (const xmlNode* child = element->children; child != nullptr && !is_element(child); child = child->next)
            chunks.append(node_text(child), emphasis);
    }

    // Emphasis of a run: the paragraph's, then its character style's, then its own properties, each either way.
    // Deleted text (<w:delText>), field codes and comment references are not text a reader sees.
    void read_run(const xmlNode* run, Emphasis paragraph, const StyleChanges& styles, ChunkList& chunks)
    {
        const xmlNode* properties = first_child_named(run, kWordNamespace, "rPr");
        const Emphasis styled = properties == nullptr
            ? paragraph
            : style_change(styles, child_value(properties, "rStyle")).applied_to(paragraph);
        const Emphasis emphasis = run_properties(run).applied_to(styled);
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

    // Elements that hold runs shown on screen: links, tracked insertions and moves (accepted), content controls,
    // smart tags, custom XML, simple fields (their shown result) and bidirectional spans.
    constexpr std::array<std::string_view, 9> kRunContainers
        = { "hyperlink", "ins", "moveTo", "sdt", "sdtContent", "smartTag", "customXml", "fldSimple", "dir" };

    bool is_run_container(const xmlNode* node)
    {
        for (const std::string_view name : kRunContainers) {
            if (is_element_named(node, kWordNamespace, name))
                return true;
        }
        return is_element_named(node, kWordNamespace, "bdo");
    }

    // Runs and the containers above are read; every other child (tracked deletions and moves away, comment
    // anchors, bookmarks, drawings, properties) is skipped with all it contains. The XML parser's depth limit
    // bounds the recursion through nested containers.
    void read_runs(const xmlNode* container, Emphasis paragraph, const StyleChanges& styles, ChunkList& chunks)
    {
        for (const xmlNode* child = container->children; child != nullptr; child = child->next) {
            if (is_element_named(child, kWordNamespace, "r"))
                read_run(child, paragraph, styles, chunks);
            else if (is_run_container(child))
                read_runs(child, paragraph, styles, chunks);
        }
    }

    // A paragraph, or a tracked deletion or move away with everything inside it left out.
    bool is_word_reading_unit(const xmlNode* element)
    {
        return is_element_named(element, kWordNamespace, "p") || is_element_named(element, kWordNamespace, "del")
            || is_element_named(element, kWordNamespace, "moveFrom");
    }

    bool inside_word_reading_unit(const xmlNode* element)
    {
        for (const xmlNode* ancestor = element->parent; is_element(ancestor); ancestor = ancestor->parent) {
            if (is_word_reading_unit(ancestor))
                return true;
        }
        return false;
    }

} // namespace

std::string read_docx(std::string_view bytes)
{
    const ZipArchive archive(bytes);
    const auto document_xml = archive.read_member(std::string(kDocumentPart));
    if (!document_xml)
        throw ProjectError("The archive has no \"" + std::string(kDocumentPart) + "\": it is not a Word document.");
    const StyleChanges styles = read_styles(archive);
    std::vector<std::string> lines;
    // The runs of paragraphs whose mark was deleted, waiting for the paragraph they join.
    ChunkList joined;
    const auto visit = [&](xmlNode* element) {
        // A deleted paragraph or table row keeps its text in <w:del> runs, which read_runs leaves out; a whole
        // deleted block has no other text to give.
        if (is_element_named(element, kWordNamespace, "del") || is_element_named(element, kWordNamespace, "moveFrom"))
            return false;
        if (!is_element_named(element, kWordNamespace, "p"))
            return true;
        read_runs(element, paragraph_emphasis(styles, element), styles, joined);
        if (paragraph_mark_deleted(element))
            return true;
        for (std::string& line : paragraph_lines(joined.chunks()))
            lines.push_back(std::move(line));
        joined = ChunkList();
        return true;
    };
    // Outside its reading units the document gives no text, so each outermost unit is read, in document order, as
    // soon as it is complete, and then let go.
    const XmlDocument document(*document_xml, std::string(kDocumentPart), [&](xmlNode* element) {
        if (!is_word_reading_unit(element) || inside_word_reading_unit(element))
            return false;
        for_each_element_where(element, visit);
        return true;
    });
    if (!joined.empty()) {
        for (std::string& line : paragraph_lines(joined.chunks()))
            lines.push_back(std::move(line));
    }
    return compact_output(lines);
}

} // namespace vormelle::document_import
