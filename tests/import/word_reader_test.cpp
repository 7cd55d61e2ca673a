/*
 * Tests read_docx on Word archives built in memory: a document part, and by default a styles part,
 * are zipped from XML strings that small helpers assemble. The cases cover how italic and bold are
 * resolved from paragraph styles, their bases, character styles and a run's own properties. They
 * also cover which tracked changes and containers count as shown text, and where table, text-box
 * and deleted-mark paragraphs land. The last test checks the error messages for bad archives and
 * bad XML.
 */
#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    // Declares the WordprocessingML namespace for the prefix w; an element of no namespace, such
    // as a bare t, is skipped by the reader.
    const std::string kWord = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

    // Based inherits italic from Italic. BasedOff inherits italic through Based and then turns it
    // off itself. Loop names itself as its base. Speaker and Plain are character styles that a run
    // picks with w:rStyle.
    const std::string kWordStyles = "<w:styles " + kWord + ">"
        + "<w:style w:styleId=\"Italic\"><w:rPr><w:i/></w:rPr></w:style>"
          "<w:style w:styleId=\"Bold\"><w:rPr><w:b w:val=\"true\"/></w:rPr></w:style>"
          "<w:style w:styleId=\"Off\"><w:rPr><w:i w:val=\"0\"/></w:rPr></w:style>"
          "<w:style w:styleId=\"Based\"><w:basedOn w:val=\"Italic\"/></w:style>"
          "<w:style w:styleId=\"BasedOff\"><w:basedOn w:val=\"Based\"/><w:rPr><w:i w:val=\"0\"/></w:rPr></w:style>"
          "<w:style w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>"
          "<w:style w:type=\"character\" w:styleId=\"Speaker\"><w:rPr><w:b/></w:rPr></w:style>"
          "<w:style w:type=\"character\" w:styleId=\"Plain\"><w:rPr><w:i w:val=\"0\"/></w:rPr></w:style>"
          "</w:styles>";

    std::string docx(const std::string& body, bool with_styles = true)
    {
        std::vector<std::pair<std::string, std::string>> members
            = { { "word/document.xml", "<w:document " + kWord + "><w:body>" + body + "</w:body></w:document>" } };
        if (with_styles)
            members.emplace_back("word/styles.xml", kWordStyles);
        return testing::make_zip(members);
    }

    // A non-empty style adds a w:pPr/w:pStyle naming one of the ids in kWordStyles; an unknown id
    // is allowed and reads plain.
    std::string paragraph(const std::string& runs, const std::string& style = "")
    {
        const std::string properties = style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>";
        return "<w:p>" + properties + runs + "</w:p>";
    }

    // Optional properties go in w:rPr. xml:space="preserve" keeps the text's edge spaces, which
    // cases such as "Hello " followed by an italic run rely on.
    std::string run(const std::string& text, const std::string& properties = "")
    {
        return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>")
            + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    }

    // body is the content placed inside w:body; expected is the whole text read_docx returns.
    struct WordCase {
        const char* name;
        std::string body;
        std::string expected;
    };

    TEST(WordReader, RunsStylesAndBreaks)
    {
        // A flag comes from the run's own property first, then its character style, then the
        // paragraph style and its bases, nearest first. A w:val of off, none, false or False turns
        // a flag off; any other value, or no value, turns it on. A paragraph whose mark is deleted
        // has no break after it, so its text joins the next kept paragraph. Text-box paragraphs
        // come out after the paragraph holding them.
        const WordCase cases[] = {
            { "italic paragraph style", paragraph(run("line"), "Italic"), "*line*" },
            { "w:val 0 switches a style's italic off", paragraph(run("a", "<w:i w:val=\"0\"/>"), "Italic"), "a" },
            { "w:i without a value is italic", paragraph(run("a", "<w:i/>")), "*a*" },
            { "every off value",
                paragraph(run("a", "<w:b w:val=\"off\"/>") + run("b", "<w:b w:val=\"none\"/>")
                        + run("c", "<w:b w:val=\"False\"/>") + run("d", "<w:b w:val=\"false\"/>"),
                    "Bold"),
                "abcd" },
            { "any other value is on", paragraph(run("a", "<w:b w:val=\"1\"/>") + run(" b", "<w:b w:val=\"on\"/>")),
                "**a b**" },
            { "mixed runs", paragraph(run("Hello ") + run("world", "<w:i/>")), "Hello *world*" },
            { "style off, run on", paragraph(run("x", "<w:i/>") + run(" y"), "Off"), "*x* y" },
            { "based-on styles are followed", paragraph(run("x"), "Based"), "*x*" },
            { "a style's own flag wins over its base", paragraph(run("x"), "BasedOff"), "x" },
            { "a style based on itself", paragraph(run("x"), "Loop"), "x" },
            { "a character style", paragraph(run("Rosalinde", "<w:rStyle w:val=\"Speaker\"/>")), "**Rosalinde**" },
            { "a run's own flag wins over its character style",
                paragraph(run("a", "<w:rStyle w:val=\"Speaker\"/><w:b w:val=\"0\"/>")), "a" },
            { "a character style switches the paragraph's italic off",
                paragraph(run("a") + run(" b", "<w:rStyle w:val=\"Plain\"/>"), "Italic"), "*a* b" },
            { "unknown style", paragraph(run("x"), "Missing"), "x" },
            { "breaks and tabs",
                paragraph("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br w:type=\"page\"/><w:t>c</w:t>"
                          "<w:cr/><w:t>d</w:t></w:r>"),
                "a b\nc\nd" },
            { "hyperlinks, nested too",
                paragraph("<w:hyperlink>" + run("a ") + "<w:hyperlink>" + run("b", "<w:i/>")
                    + "</w:hyperlink></w:hyperlink>"),
                "a *b*" },
            { "hyperlink runs start from the paragraph's flags",
                paragraph("<w:hyperlink>" + run("a") + "</w:hyperlink>", "Italic"), "*a*" },
            // The document as shown: insertions, moves, fields' results, content controls and smart tags are read;
            // deletions, moves away, field codes and comment anchors are not.
            { "tracked changes accepted, shown containers read",
                paragraph(run("a") + "<w:ins>" + run("INS")
                    + "</w:ins><w:del><w:r><w:delText>DEL</w:delText></w:r></w:del>" + "<w:fldSimple>" + run("FIELD")
                    + "</w:fldSimple><w:sdt><w:sdtContent>" + run("SDT") + "</w:sdtContent></w:sdt><w:smartTag>"
                    + run("TAG") + "</w:smartTag>" + "<w:moveFrom>" + run("AWAY") + "</w:moveFrom><w:moveTo>"
                    + run("MOVED") + "</w:moveTo>" + run("b")),
                "aINSFIELDSDTTAGMOVEDb" },
            { "an inserted word between commas",
                paragraph(run("Mais, ") + "<w:ins w:id=\"1\" w:author=\"Ed\">" + run("attendez") + "</w:ins>"
                    + run(", \u00e9coutez-moi.")),
                "Mais, attendez, \u00e9coutez-moi." },
            { "an empty insertion", paragraph(run("a") + "<w:ins/>" + "<w:ins w:id=\"2\"></w:ins>" + run("b")), "ab" },
            { "a deletion inside an insertion",
                paragraph("<w:ins>" + run("kept ") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:ins>"),
                "kept" },
            { "comment anchors and references add nothing",
                paragraph("<w:commentRangeStart w:id=\"0\"/>" + run("Laissez-moi parler.")
                    + "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"),
                "Laissez-moi parler." },
            { "a paragraph whose mark is deleted joins the next",
                "<w:p><w:pPr><w:rPr><w:del w:id=\"3\"/></w:rPr></w:pPr>" + run("Un ")
                    + "<w:del><w:r><w:delText>vers</w:delText></w:r></w:del></w:p>" + paragraph(run("suite.")),
                "Un suite." },
            { "a deleted last paragraph mark", "<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr>" + run("end") + "</w:p>",
                "end" },
            { "paragraphs in table cells",
                "<w:tbl><w:tr><w:tc>" + paragraph(run("A")) + "</w:tc><w:tc>" + paragraph(run("B"))
                    + "</w:tc></w:tr></w:tbl>",
                "A\nB" },
            { "empty paragraphs",
                paragraph("") + paragraph(run("a")) + paragraph("") + paragraph("") + paragraph(run("b"))
                    + paragraph(""),
                "a\n\nb" },
            { "text box paragraphs come after their anchor",
                paragraph(run("anchor") + "<w:r><w:pict><w:txbxContent>" + paragraph(run("boxed"))
                    + "</w:txbxContent></w:pict></w:r>"),
                "anchor\nboxed" },
            { "text of w:t up to its first child", paragraph("<w:r><w:t>a<w:x/>b</w:t></w:r>"), "a" },
            { "elements of another namespace are skipped", paragraph("<w:r><t>x</t><w:t>y</w:t></w:r>"), "y" },
            { "a whole deleted block between paragraphs",
                paragraph(run("a")) + "<w:del>" + paragraph(run("gone")) + "</w:del>" + paragraph(run("b")), "a\nb" },
            { "paragraphs before, inside and after tables and content controls",
                paragraph(run("before")) + "<w:tbl><w:tr><w:tc>" + paragraph(run("A")) + "</w:tc></w:tr><w:tr><w:tc>"
                    + paragraph(run("B")) + "</w:tc></w:tr></w:tbl> <w:sdt><w:sdtContent>" + paragraph(run("C"))
                    + "</w:sdtContent></w:sdt>" + paragraph(run("after")),
                "before\nA\nB\nC\nafter" },
        };
        // Every case reads a fresh archive that includes the styles part.
        for (const WordCase& test : cases)
            EXPECT_EQ(read_docx(docx(test.body)), test.expected) << test.name;
    }

    // Every paragraph of a long document, in order, wherever it stands and whatever lies between.
    TEST(WordReader, LongDocumentsAreReadWhole)
    {
        // The body and the text it must give are built side by side, one verse at a time.
        std::string body;
        std::string expected;
        for (int verse = 0; verse < 3000; ++verse) {
            const std::string text = "verse " + std::to_string(verse);
            // The verse number modulo 3 picks one of three shapes. Shape 0 is an italic-styled
            // paragraph alone in a table cell. Shape 1 is a paragraph holding a text box. Shape 2
            // is a paragraph with a deleted mark, then a deleted paragraph, then a paragraph
            // reading "joined".
            if (verse % 3 == 0)
                body += "<w:tbl><w:tr><w:tc>" + paragraph(run(text), "Italic") + "</w:tc></w:tr></w:tbl>\n";
            else if (verse % 3 == 1)
                body += paragraph(run(text) + "<w:r><w:pict><w:txbxContent>" + paragraph(run("box"))
                            + "</w:txbxContent></w:pict></w:r>")
                    + "\n";
            else
                body += "<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr>" + run(text + " ") + "</w:p><w:del>"
                    + paragraph(run("gone")) + "</w:del>" + paragraph(run("joined"));
            // Verse 0 gives "*verse 0*", verse 1 gives "verse 1\nbox", and verse 2 gives "verse 2
            // joined": the run's trailing space makes the gap, and the deleted "gone" is dropped.
            expected += (expected.empty() ? "" : "\n")
                + (verse % 3 == 0        ? "*" + text + "*"
                        : verse % 3 == 1 ? text + "\nbox"
                                         : text + " joined");
        }
        // The newlines written between body elements are only whitespace between elements and add
        // nothing to the text read.
        EXPECT_EQ(read_docx(docx(body)), expected);
    }

    // Without word/styles.xml the Italic style is unknown, so the paragraph reads plain.
    TEST(WordReader, StylesPartIsOptional) { EXPECT_EQ(read_docx(docx(paragraph(run("x"), "Italic"), false)), "x"); }

    // Each failure is a ProjectError whose message carries the underlying reason: the archive
    // reader's reason for a non-archive, or the XML parser's reason and line for a broken part.
    TEST(WordReader, FailuresCarryTheArchiveAndXmlReasons)
    {
        // Empty input fails like any other non-archive. A broken styles part is reported even when
        // the document part is well formed.
        const struct {
            const char* name;
            std::string bytes;
            std::string message;
        } cases[] = {
            { "plain text", "not a zip", "The file is not a readable ZIP archive: Not a zip archive." },
            { "empty", "", "The file is not a readable ZIP archive: Not a zip archive." },
            { "no document part", testing::make_zip({ { "content.xml", "<x/>" } }),
                "The archive has no \"word/document.xml\": it is not a Word document." },
            { "broken document part", testing::make_zip({ { "word/document.xml", "<w:document>" } }),
                "The XML of word/document.xml cannot be read (line 1): Premature end of data in tag document line 1." },
            { "broken styles part",
                testing::make_zip({ { "word/document.xml", "<x/>" }, { "word/styles.xml", "<a></b>" } }),
                "The XML of word/styles.xml cannot be read (line 1): Opening and ending tag mismatch: a line 1 and "
                "b." },
        };
        for (const auto& test : cases) {
            try {
                const std::string text = read_docx(test.bytes);
                // Getting here means nothing was thrown, so the text read is printed with the
                // failure.
                ADD_FAILURE() << test.name << " read as: " << text;
            } catch (const ProjectError& error) {
                EXPECT_EQ(error.what(), test.message) << test.name;
            }
        }
    }

} // namespace
} // namespace vormelle::document_import
