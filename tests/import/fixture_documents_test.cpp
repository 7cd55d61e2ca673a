// Every document of tests/fixtures/import (written by make_fixtures.py there) with the text or the operator
// message it must give.

#include "core/project/project_error.h"
#include "core/text/text.h"
#include "import/document_import.h"
#include "support/fixtures.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace vormelle {
namespace {

    using testing::import_fixture;

    // Text the OpenDocument play must give, shared by three fixture files. Asterisks mark italic
    // and bold runs, and a note's text comes on its own line after the line that holds it.
    const std::string kOpenDocumentPlay = "ACT ONE\n"
                                          "*The stage is dark.*\n"
                                          "ROMEO. *But soft,* what light through yonder window breaks?\n"
                                          "JULIET. **Ay me!** and ***both***.\n"
                                          "*Enter NURSE, hurrying*\n"
                                          "Bold by number only\n"
                                          "First line\n"
                                          "second line\n"
                                          "Name Role Note\n"
                                          "\n"
                                          "See the site now.\n"
                                          "A note1 here.\n"
                                          "Footnote text.\n"
                                          "ROMEO\n"
                                          "a Montague\n"
                                          "first item\n"
                                          "*second item*\n"
                                          "The end.";

    // Text play.docx must give, in the same asterisk marking. Inserted text is kept, and a frame's
    // text follows its anchor line.
    const std::string kWordPlay = "**ACT ONE**\n"
                                  "*The stage is dark.*\n"
                                  "*Enter *NURSE*, hurrying*\n"
                                  "ROMEO. *But soft,* what light through yonder window breaks?\n"
                                  "JULIET. **Ay me!** and ***both***.\n"
                                  "Not italic\n"
                                  "First line\n"
                                  "second line\n"
                                  "third\n"
                                  "Name Role Note\n"
                                  "\n"
                                  "See the site now.\n"
                                  "Kept inserted text.\n"
                                  "A note here.\n"
                                  "Page 1controldone.\n"
                                  "ROMEO\n"
                                  "a Montague\n"
                                  "Anchor\n"
                                  "Boxed text\n"
                                  "The end.";

    // The source file's own line breaks are text, so each paragraph is followed by a blank line.
    // Paragraphs come from \par alone: the line breaks a writer puts in the file are not text.
    const std::string kRtfPlay = "**ACT ONE**\n"
                                 "*The stage is dark.*\n"
                                 "ROMEO. *But soft,* what light through yonder window breaks?\n"
                                 "JULIET. **Ay me!** and ***both***.\n"
                                 "Café crème — naïve–end — ok\n"
                                 "the site now\n"
                                 "Name Role\nnext line\n"
                                 "Picture gone\n"
                                 "Escaped {braces} and \\backslashandhyphen\n"
                                 "Smile 😀\n\n"
                                 "**bold** and *italic*";

    // Line breaks of the page source are white space; lines come from block tags and <br>.
    const std::string kHtmlPlay = "The Play p { color: red; } /* <p>not a tag</p> */ "
                                  "if (a < b && c) { document.write(\"</p>\"); }\n"
                                  "ACT ONE\n\n"
                                  "*The stage is dark.*\n\n"
                                  "ROMEO. *But soft,* what light through yonder window breaks?\n\n"
                                  "JULIET. **Ay me!** and ***both***.\n\n"
                                  "One\n\n"
                                  "Two\nThree\n\n"
                                  "Café crème — naïve &lt; éé— – © 2024 ¬it; &x &unknown; &\n\n"
                                  "first item\n\n"
                                  "second item\n\n"
                                  // The table's cells on lines of their own, no longer glued.
                                  "ROMEO\na Montague\n\n"
                                  "The site now.\n"
                                  "After self-closing";

    // French operator message for any .odt that is neither a readable package nor a flat
    // OpenDocument file. Four fixtures (truncated, plain text, empty, garbage) expect exactly this
    // string.
    const std::string kNotOpenDocument
        = "Ce fichier porte l'extension .odt, mais ce n'est pas un ODT valide. Un .odt LibreOffice standard est deja "
          "une archive interne; il ne faut pas le zipper. Essaie de l'ouvrir dans LibreOffice/Word puis de faire "
          "'Enregistrer sous' en .odt ou .docx.";
    // Message shared by the three .docx fixtures whose bytes are no readable ZIP archive.
    const std::string kNotZip = "The file is not a readable ZIP archive: Not a zip archive.";

    // One fixture and its outcome. When text is set, the read must succeed with exactly that
    // string. When it is empty, the read must throw ProjectError with exactly message.
    struct FixtureCase {
        const char* file;
        std::optional<std::string> text; // the reader's text, or nothing when it must fail
        std::string message; // the operator message when it fails
    };

    const FixtureCase kFixtures[] = {
        { "play.odt", kOpenDocumentPlay, "" },
        { "play.fodt", kOpenDocumentPlay, "" },
        { "flat-content.odt", kOpenDocumentPlay, "" },
        { "play.docx", kWordPlay, "" },
        { "play.rtf", kRtfPlay, "" },
        { "play.html", kHtmlPlay, "" },
        { "play.txt", "ROMEO\nBut soft, what light\n\n\nthrough yonder window breaks?  \n", "" },
        { "bom.txt", "Café\n", "" },
        { "windows-1252.txt", "Café “quoted” €\r\nline two\r\n", "" },
        { "latin1.txt", "Café \u0081 undefined in 1252\n", "" },
        { "invalid-utf8.txt", "CafÃ© then Ã( broken\n", "" },
        { "crlf.txt", "one\r\n\r\n\r\ntwo\r\n", "" },
        { "script", "no extension\n", "" },
        { "SHOUTED.TXT", "upper-case extension\n", "" },
        { "windows-1252.rtf", "Café “quoted”", "" },
        { "windows-1252.html", "Café “quoted”", "" },
        { "bom.html", "Café", "" },
        { "unbalanced-open.rtf", "*open group never closed*\n*plain?*", "" },
        { "unbalanced-close.rtf", "one two\n**three**", "" },
        { "truncated.odt", std::nullopt, kNotOpenDocument },
        { "plain-text.odt", std::nullopt, kNotOpenDocument },
        { "empty.odt", std::nullopt, kNotOpenDocument },
        { "garbage.odt", std::nullopt, kNotOpenDocument },
        { "no-content.odt", std::nullopt,
            "Ce fichier ressemble a une archive, mais ce n'est pas un ODT complet: le fichier interne content.xml est "
            "absent." },
        { "bad-xml.odt", std::nullopt, "Impossible de lire le contenu XML du document OpenDocument." },
        { "truncated.docx", std::nullopt, kNotZip },
        { "plain-text.docx", std::nullopt, kNotZip },
        { "garbage.docx", std::nullopt, kNotZip },
        { "no-document.docx", std::nullopt, "The archive has no \"word/document.xml\": it is not a Word document." },
        { "bad-xml.docx", std::nullopt,
            "The XML of word/document.xml cannot be read (line 3): Premature end of data in tag document line 2." },
        { "unsupported.pdf", std::nullopt,
            "Unsupported import format: .pdf. Supported: .txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, .docm, "
            ".rtf, .html." },
    };

    // A read either returns or throws ProjectError, so exactly one branch judges each fixture.
    // ASSERT_TRUE is fatal and ends the whole test, not only this iteration. An exception of any
    // other type escapes and fails the test.
    TEST(FixtureDocuments, EachGivesItsTextOrItsMessage)
    {
        for (const FixtureCase& test : kFixtures) {
            // SCOPED_TRACE attaches the file name to every failure in this iteration, since the
            // assertions below do not stream it.
            SCOPED_TRACE(test.file);
            try {
                const std::string text = read_text_document(import_fixture(test.file));
                ASSERT_TRUE(test.text) << "expected the failure: " << test.message << "\nbut read:\n" << text;
                EXPECT_EQ(text, *test.text);
            } catch (const ProjectError& error) {
                EXPECT_FALSE(test.text) << "failed unexpectedly: " << error.what();
                EXPECT_EQ(error.what(), test.message);
            }
        }
    }

    // Garbage has no meaningful text, but what comes out must still keep the readers' output contract.
    TEST(FixtureDocuments, GarbageGivesWellFormedText)
    {
        // Neither the RTF nor the HTML reader rejects malformed bytes, so these files must read
        // without a ProjectError. The checks below spell out the shape instead of exact text:
        // non-empty, valid UTF-8, trimmed, no two blank lines in a row, no double space, no tab.
        for (const char* file : { "garbage.rtf", "garbage.html" }) {
            SCOPED_TRACE(file);
            const std::string text = read_text_document(import_fixture(file));
            EXPECT_FALSE(text.empty());
            EXPECT_TRUE(text::is_valid_utf8(text));
            EXPECT_EQ(text, text::trim(text));
            // Looking for three line breaks allows one blank line between paragraphs but rejects
            // two.
            EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
            EXPECT_EQ(text.find("  "), std::string::npos);
            EXPECT_EQ(text.find('\t'), std::string::npos);
        }
    }

    TEST(FixtureDocuments, AMissingFileOrAFolderFailsWithTheSystemsReason)
    {
        // import_fixture only builds the path and no such file exists. The open fails, and the
        // message must quote the full path and end with the system's reason.
        const auto missing = import_fixture("missing.docx");
        try {
            read_text_document(missing);
            FAIL() << "a missing file was read";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + missing.string() + "\": No such file or directory.");
        }
        const testing::ScratchDir scratch;
        // A directory named like a text file passes the extension check. It must fail only when
        // opened, and its message ends with the directory reason.
        std::filesystem::create_directories(scratch / "folder.txt");
        try {
            read_text_document(scratch / "folder.txt");
            FAIL() << "a folder was read";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + (scratch / "folder.txt").string() + "\": Is a directory.");
        }
    }

} // namespace
} // namespace vormelle
