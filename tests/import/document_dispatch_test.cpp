/*
 * Checks that only the file name's extension picks a document reader. A table of names goes
 * through extension_of and document_kind_for_extension, each yielding a DocumentKind or nothing.
 * The same HTML bytes saved under three extensions then read three ways. An unknown extension
 * throws a ProjectError that names the extension in lower case and lists the supported ones.
 */
#include "core/project/project_error.h"
#include "import/document_import.h"
#include "import/document_readers.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    TEST(DocumentDispatch, TheExtensionAloneChoosesTheReader)
    {
        // Case is ignored (a.TXT, a.Dotm). A name with no dot, a trailing dot or only a leading
        // dot falls back to plain text. Only the last dot counts (archive.tar.rtf), a dot in a
        // folder name counts for nothing, and std::nullopt marks names no reader takes, such as
        // a.odt.bak.
        const struct {
            const char* file;
            std::optional<DocumentKind> kind;
        } cases[] = {
            { "script", DocumentKind::plain_text },
            { "script.", DocumentKind::plain_text },
            { ".hidden", DocumentKind::plain_text },
            { "a.TXT", DocumentKind::plain_text },
            { "a.text", DocumentKind::plain_text },
            { "a.md", DocumentKind::plain_text },
            { "a.markdown", DocumentKind::plain_text },
            { "a.csv", DocumentKind::plain_text },
            { "a.tsv", DocumentKind::plain_text },
            { "a.srt", DocumentKind::plain_text },
            { "a.vtt", DocumentKind::plain_text },
            { "a.odt", DocumentKind::open_document },
            { "a.OTT", DocumentKind::open_document },
            { "a.sxw", DocumentKind::open_document },
            { "a.fodt", DocumentKind::open_document },
            { "a.docx", DocumentKind::word },
            { "a.docm", DocumentKind::word },
            { "a.dotx", DocumentKind::word },
            { "a.Dotm", DocumentKind::word },
            { "a.rtf", DocumentKind::rtf },
            { "a.html", DocumentKind::html },
            { "a.htm", DocumentKind::html },
            { "a.xhtml", DocumentKind::html },
            { "archive.tar.rtf", DocumentKind::rtf },
            { "folder.odt/script", DocumentKind::plain_text },
            { "a.doc", std::nullopt },
            { "a.pdf", std::nullopt },
            { "a.odt.bak", std::nullopt },
        };
        // The file name is streamed into each failure because the loop goes on after a mismatch,
        // and the name tells which row broke.
        for (const auto& test : cases)
            EXPECT_EQ(document_kind_for_extension(extension_of(test.file)), test.kind) << test.file;
        // to_string and from_string map kinds to and from their spelled names, and a name with no
        // kind, such as "pdf", gives std::nullopt rather than throwing.
        EXPECT_EQ(to_string(DocumentKind::open_document), "open_document");
        EXPECT_EQ(from_string("word"), DocumentKind::word);
        EXPECT_EQ(from_string("pdf"), std::nullopt);
    }

    TEST(DocumentDispatch, ContentIsNeverSniffed)
    {
        const testing::ScratchDir scratch;
        // Only the .HTM copy is parsed: <i> becomes asterisks and <p> vanishes. The .txt and .rtf
        // copies come back byte for byte, so the content never overrides the extension.
        const std::string html = "<p><i>not parsed</i></p>";
        EXPECT_EQ(read_text_document(scratch.write("page.txt", html)), html);
        EXPECT_EQ(read_text_document(scratch.write("page.HTM", html)), "*not parsed*");
        EXPECT_EQ(read_text_document(scratch.write("page.rtf", html)), html);
    }

    TEST(DocumentDispatch, AnUnsupportedExtensionIsNamedLowerCased)
    {
        const testing::ScratchDir scratch;
        try {
            // The file is named Script.DOC, yet the message must say .doc. FAIL is reached only if
            // the read returns instead of throwing.
            read_text_document(scratch.write("Script.DOC", "x"));
            FAIL() << "a .doc file was read";
        } catch (const ProjectError& error) {
            EXPECT_STREQ(error.what(),
                "Unsupported import format: .doc. Supported: .txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, "
                ".docm, .rtf, .html.");
        }
    }

} // namespace
} // namespace vormelle::document_import
