/*
 * Tests read_odt on documents built in memory. content() wraps a body in a content.xml with fixed
 * namespaces and automatic styles, odt() zips it with testing::make_zip, and each case compares
 * the text read with the expected lines. Other tests read named styles from styles.xml and check
 * order across 3000 mixed paragraphs. The last test checks that each kind of bad input throws
 * ProjectError with its exact operator message, including flat XML documents passed as bytes
 * without an archive.
 */
#include "core/project/project_error.h"
#include "import/document_readers.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    // Every generated root declares these. The other: prefix belongs to no OpenDocument namespace,
    // and it shows paragraphs being recognised whatever their prefix.
    const std::string kNamespaces = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                                    "xmlns:other=\"urn:example:other\"";

    // Child sets nothing and inherits italic from I, while ChildOff inherits from Child but sets
    // font-style normal. Loop names itself as parent, and the reader must not hang on it. Heavy
    // uses weight 700, which the reader does not count as bold.
    const std::string kStyles
        = "<office:automatic-styles>"
          "<style:style style:name=\"I\"><style:text-properties fo:font-style=\"italic\"/></style:style>"
          "<style:style style:name=\"B\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
          "<style:style style:name=\"IB\"><style:text-properties fo:font-style=\"italic\" "
          "fo:font-weight=\"bold\"/></style:style>"
          "<style:style style:name=\"N\"><style:text-properties fo:font-style=\"normal\" "
          "fo:font-weight=\"normal\"/></style:style>"
          "<style:style style:name=\"Heavy\"><style:text-properties fo:font-weight=\"700\"/></style:style>"
          "<style:style style:name=\"Child\" style:parent-style-name=\"I\"/>"
          "<style:style style:name=\"ChildOff\" style:parent-style-name=\"Child\"><style:text-properties "
          "fo:font-style=\"normal\"/></style:style>"
          "<style:style style:name=\"Loop\" style:parent-style-name=\"Loop\"/>"
          "</office:automatic-styles>";

    // Builds a complete content.xml around body, so each case writes only the text elements.
    std::string content(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kNamespaces + ">" + kStyles
            + "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>";
    }

    // The archive holds content.xml alone, with no styles.xml.
    std::string odt(const std::string& body) { return testing::make_zip({ { "content.xml", content(body) } }); }

    // One case: name labels failures, body goes inside office:text, and expected is read_odt's
    // exact output.
    struct OdtCase {
        const char* name;
        std::string body;
        std::string expected;
    };

    TEST(OpenDocumentReader, ParagraphsStylesAndSpacing)
    {
        const OdtCase cases[] = {
            { "italic paragraph style", "<text:p text:style-name=\"I\">whole line</text:p>", "*whole line*" },
            { "plain then italic span", "<text:p>Hello <text:span text:style-name=\"I\">world</text:span></text:p>",
                "Hello *world*" },
            { "italic and bold span in a plain line",
                "<text:p>a <text:span text:style-name=\"IB\">b</text:span> c</text:p>", "a ***b*** c" },
            { "every run italic and bold",
                "<text:p text:style-name=\"IB\">x <text:span text:style-name=\"IB\">y</text:span></text:p>", "*x y*" },
            { "a span cannot switch emphasis off",
                "<text:p text:style-name=\"I\">a <text:span text:style-name=\"N\">b</text:span></text:p>", "*a b*" },
            { "numeric weight is not bold", "<text:p text:style-name=\"Heavy\">x</text:p>", "x" },
            { "parent styles are followed", "<text:p text:style-name=\"Child\">x</text:p>", "*x*" },
            { "a style's own value wins over its parent's", "<text:p text:style-name=\"ChildOff\">x</text:p>", "x" },
            { "a style that is its own parent", "<text:p text:style-name=\"Loop\">x</text:p>", "x" },
            { "unknown style", "<text:p text:style-name=\"Nope\">x</text:p>", "x" },
            { "three empty paragraphs make one blank line",
                "<text:p>a</text:p><text:p/><text:p/><text:p/><text:p>b</text:p>", "a\n\nb" },
            { "empty paragraphs at both ends", "<text:p/><text:p/><text:p>a</text:p><text:p/>", "a" },
            { "counted spaces collapse", "<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a b" },
            { "a space element without a count", "<text:p>a<text:s/>b</text:p>", "a b" },
            { "a forged space count",
                "<text:p>a<text:s text:c=\"99999999999999999999\"/>b<text:s text:c=\"x\"/>c</text:p>", "a b c" },
            { "tabs and line breaks", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a b\nc" },
            { "a paragraph ending in a line break", "<text:p>a<text:line-break/></text:p><text:p>b</text:p>", "a\nb" },
            { "headings", "<text:h text:outline-level=\"1\">Act</text:h>", "Act" },
            { "paragraphs of any namespace", "<other:p>foreign</other:p>", "foreign" },
            { "links and other elements are walked",
                "<text:p>See <text:a>the <other:x>site</other:x></text:a>.</text:p>", "See the site." },
            { "a nested paragraph is read once, after its own",
                "<text:p>A<text:note><text:note-body><text:p>N</text:p></text:note-body></text:note> B</text:p>",
                "A B\nN" },
            { "a frame's paragraphs are read once",
                "<text:p>Anchor<draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\">"
                "<draw:text-box><text:p>Boxed</text:p><text:h>Title</text:h></draw:text-box></draw:frame></text:p>",
                "Anchor\nBoxed\nTitle" },
            // Deleted text kept for the change history and reviewers' comments are not what a reader sees.
            { "tracked changes are not read",
                "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><office:change-info>"
                "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Ed</dc:creator></office:change-info>"
                "<text:p>Deleted verse</text:p></text:deletion></text:changed-region></text:tracked-changes>"
                "<text:p>Kept<text:change text:change-id=\"c1\"/> verse</text:p>",
                "Kept verse" },
            { "tracked changes nested in a paragraph",
                "<text:p>a<text:span><text:tracked-changes><text:p>gone</text:p></text:tracked-changes></text:span>"
                "b</text:p>",
                "ab" },
            { "a comment inside a span",
                "<text:p>Laissez-moi <text:span text:style-name=\"I\">parler<office:annotation office:name=\"n\">"
                "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Ed</dc:creator><text:p>Cut?</text:p>"
                "</office:annotation></text:span>.<office:annotation-end office:name=\"n\"/></text:p>",
                "Laissez-moi *parler*." },
            { "CDATA is text", "<text:p><![CDATA[a < b]]></text:p>", "a < b" },
            // Styles count wherever the content declares them, a later declaration of a name replacing an earlier.
            { "a style declared after the text that uses it",
                "<text:p text:style-name=\"Late\">x</text:p><text:p>y</text:p><style:style style:name=\"Late\">"
                "<style:text-properties fo:font-style=\"italic\"/></style:style>",
                "*x*\ny" },
            { "a style declared again after the text",
                "<text:p text:style-name=\"I\">x</text:p><style:style style:name=\"I\"><style:text-properties "
                "fo:font-weight=\"bold\"/></style:style>",
                "**x**" },
            { "a style declared inside the paragraph that uses it",
                "<text:p text:style-name=\"Inner\">x<style:style style:name=\"Inner\"><style:text-properties "
                "fo:font-style=\"italic\"/></style:style></text:p>",
                "*x*" },
            { "a paragraph inside a style declaration",
                "<style:style style:name=\"Odd\"><style:text-properties fo:font-style=\"italic\"/>"
                "<text:p>inside</text:p></style:style><text:p text:style-name=\"Odd\">y</text:p>",
                "inside\n*y*" },
            { "a declaration nested in a declaration of the same name comes after it",
                "<style:style style:name=\"Twice\"><style:style style:name=\"Twice\"><style:text-properties "
                "fo:font-weight=\"bold\"/></style:style><style:text-properties fo:font-style=\"italic\"/>"
                "</style:style><text:p text:style-name=\"Twice\">z</text:p>",
                "**z**" },
            { "paragraphs before, inside and after sections and tables",
                "<text:p>before</text:p><text:section><text:p>in section</text:p></text:section>"
                "<table:table xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><table:table-row>"
                "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p>"
                "</table:table-cell></table:table-row></table:table> <text:p>after</text:p>",
                "before\nin section\nA\nB\nafter" },
        };
        // Styles apply from anywhere in the content. A style declared after its paragraph, or
        // inside it, still applies, and a later declaration of a name replaces an earlier one. In
        // the nested Twice case the inner bold declaration counts as the later one, so z comes out
        // **z**.
        for (const OdtCase& test : cases)
            EXPECT_EQ(read_odt(odt(test.body)), test.expected) << test.name;
    }

    // A package keeps its named styles in styles.xml; the content's automatic styles build on them and win over a
    // named style of the same name.
    TEST(OpenDocumentReader, NamedStylesOfTheStylesPartAreRead)
    {
        const std::string styles_part = "<office:document-styles " + kNamespaces
            + "><office:styles><style:style style:name=\"S\"><style:text-properties fo:font-weight=\"bold\"/>"
              "</style:style><style:style style:name=\"I\"><style:text-properties fo:font-weight=\"bold\"/>"
              "</style:style></office:styles></office:document-styles>";
        const std::string archive = testing::make_zip({ { "content.xml",
                                                            content("<text:p><text:span text:style-name=\"S\">Rosalinde"
                                                                    "</text:span></text:p><text:p "
                                                                    "text:style-name=\"I\">x</text:p>") },
            { "styles.xml", styles_part } });
        EXPECT_EQ(read_odt(archive), "**Rosalinde**\n*x*");
        // A styles.xml that is not well-formed fails the whole read, even though content.xml is
        // sound.
        const std::string broken
            = testing::make_zip({ { "content.xml", content("<text:p>x</text:p>") }, { "styles.xml", "<office:" } });
        EXPECT_THROW(read_odt(broken), ProjectError);
    }

    // Every paragraph of a long document, in order, wherever it stands and whatever lies between.
    TEST(OpenDocumentReader, LongDocumentsAreReadWhole)
    {
        std::string body;
        std::string expected;
        // Cycles through three shapes by verse % 3: an italic paragraph in a section, a paragraph
        // carrying a note, and a heading followed by tracked changes. For example, verse 1 expects
        // "verse 1" then "note 1" on the next line, and the "gone" after verse 2 must never
        // appear.
        for (int verse = 0; verse < 3000; ++verse) {
            const std::string text = "verse " + std::to_string(verse);
            if (verse % 3 == 0)
                body += "<text:section><text:p text:style-name=\"I\">" + text + "</text:p></text:section>\n";
            else if (verse % 3 == 1)
                body += "<text:p>" + text + "<text:note><text:note-body><text:p>note " + std::to_string(verse)
                    + "</text:p></text:note-body></text:note></text:p>\n";
            else
                body += "<text:h>" + text
                    + "</text:h><text:tracked-changes><text:p>gone</text:p></text:tracked-changes>";
            // Lines are joined by single line breaks with none before the first, because the
            // reader puts no blank line between non-empty paragraphs.
            expected += (expected.empty() ? "" : "\n")
                + (verse % 3 == 0        ? "*" + text + "*"
                        : verse % 3 == 1 ? text + "\nnote " + std::to_string(verse)
                                         : text);
        }
        EXPECT_EQ(read_odt(odt(body)), expected);
    }

    // Ten levels of ten references each: a billion copies if the parser expanded them.
    std::string billion_laughs()
    {
        // Declarations go in the internal DOCTYPE subset. The reference to e9 is used both as an
        // attribute value and in paragraph text, so expansion in either place would be reached.
        std::string declarations = "<!ENTITY e0 \"lol\">";
        for (int level = 1; level < 10; ++level) {
            declarations += "<!ENTITY e" + std::to_string(level) + " \"";
            for (int copy = 0; copy < 10; ++copy)
                declarations += "&e" + std::to_string(level - 1) + ";";
            declarations += "\">";
        }
        // The root is office:document, the flat form, so these bytes are parsed as XML directly
        // rather than unzipped.
        return "<?xml version=\"1.0\"?><!DOCTYPE d [" + declarations + "]><office:document " + kNamespaces
            + "><text:p text:style-name=\"&e9;\">a &e9; b</text:p></office:document>";
    }

    TEST(OpenDocumentReader, FailuresCarryTheOperatorMessages)
    {
        const std::string not_odt = "Ce fichier porte l'extension .odt, mais ce n'est pas un ODT valide. Un .odt "
                                    "LibreOffice standard est deja une archive interne; il ne faut pas le zipper. "
                                    "Essaie de l'ouvrir dans LibreOffice/Word puis de faire 'Enregistrer sous' en .odt "
                                    "ou .docx.";
        const std::string incomplete = "Ce fichier ressemble a une archive, mais ce n'est pas un ODT complet: le "
                                       "fichier interne content.xml est absent.";
        const std::string bad_xml = "Impossible de lire le contenu XML du document OpenDocument.";
        const struct {
            const char* name;
            std::string bytes;
            // An empty message means the read must return expected_text. A non-empty one means it
            // must throw with exactly that message.
            std::string message; // empty when the document reads
            std::string expected_text;
        } cases[] = {
            { "plain text", "just text", not_odt, "" },
            { "empty file", "", not_odt, "" },
            { "XML that is no OpenDocument", "<html><body>office</body></html>", not_odt, "" },
            { "the marker past the first 4096 bytes", "<x>" + std::string(4100, ' ') + "office:document</x>", not_odt,
                "" },
            { "an archive of another kind", testing::make_zip({ { "word/document.xml", "<x/>" } }), incomplete, "" },
            { "broken content", testing::make_zip({ { "content.xml", "<office:document-content" } }), bad_xml, "" },
            { "broken flat document", "  <office:document><unclosed></office:document>", bad_xml, "" },
            { "an external entity is neither loaded nor shown",
                "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                "<office:document "
                    + kNamespaces + "><text:p>&x;</text:p></office:document>",
                "", "" },
            { "an entity expansion bomb is refused by the parser", billion_laughs(), bad_xml, "" },
        };
        // The flat-document marker is looked for only in the first 4096 bytes, so a marker after
        // 4100 spaces counts as not OpenDocument. An archive without content.xml gets the
        // incomplete message. The undeclared external entity reads as empty text with no error,
        // and the nested-entity document is refused as bad XML.
        for (const auto& test : cases) {
            try {
                const std::string text = read_odt(test.bytes);
                // A case expected to throw that returns fails here, and one that must read but
                // throws fails the comparison with the empty message.
                EXPECT_TRUE(test.message.empty()) << test.name << " read as: " << text;
                EXPECT_EQ(text, test.expected_text) << test.name;
            } catch (const ProjectError& error) {
                EXPECT_EQ(error.what(), test.message) << test.name;
            }
        }
    }

} // namespace
} // namespace vormelle::document_import
