/*
 * Runs vormelle-tool read, which prints a document's text, and checks its output, its errors and
 * its help. Formatting comes out as markdown-like marks, plain text passes through byte for byte,
 * and each failure goes to standard error alone with exit status 1.
 */
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {
    using testing::run_program;

    TEST(VormelleToolRead, PrintsTheReadersText)
    {
        const testing::ScratchDir scratch;
        // The font table is dropped, the italic group becomes *Enter.*, \par ends a line, and the
        // bold group becomes **Hi**.
        const auto rtf = scratch.write("scene.rtf", R"({\rtf1{\fonttbl{\f0 Arial;}}{\i Enter.}\par ROMEO. {\b Hi}})");
        const auto result = run_program("vormelle-tool", { "read", rtf.string() });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(result.standard_output, "*Enter.*\nROMEO. **Hi**\n");
        EXPECT_EQ(result.standard_error, "");
    }

    TEST(VormelleToolRead, PlainTextComesBackAsItIs)
    {
        const testing::ScratchDir scratch;
        // A file without an extension is read as plain text; the carriage returns and the run of
        // empty lines come back unchanged.
        const auto text = scratch.write("script", "A\r\n\r\n\r\nB\n");
        const auto result = run_program("vormelle-tool", { "read", text.string() });
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_output, "A\r\n\r\n\r\nB\n");
    }

    TEST(VormelleToolRead, ErrorsGoToStandardErrorWithStatusOne)
    {
        const testing::ScratchDir scratch;
        // Each case pairs a file with the exact message expected: an unsupported .pdf, an .odt
        // whose content is not an ODT archive, and a file that does not exist, whose path is built
        // but never written.
        const struct {
            std::string file;
            std::string message;
        } cases[] = {
            { scratch.write("notes.pdf", "%PDF").string(),
                "Unsupported import format: .pdf. Supported: .txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, .docm, "
                ".rtf, .html.\n" },
            { scratch.write("script.odt", "plain").string(),
                "Ce fichier porte l'extension .odt, mais ce n'est pas un ODT valide. Un .odt LibreOffice standard est "
                "deja une archive interne; il ne faut pas le zipper. Essaie de l'ouvrir dans LibreOffice/Word puis de "
                "faire 'Enregistrer sous' en .odt ou .docx.\n" },
            { (scratch / "missing.txt").string(),
                "Cannot read \"" + (scratch / "missing.txt").string() + "\": No such file or directory.\n" },
        };
        for (const auto& test : cases) {
            const auto result = run_program("vormelle-tool", { "read", test.file });
            EXPECT_EQ(result.exit_status, 1) << test.file;
            // Standard output must stay empty on error, so nothing of a failed read can be taken
            // for text.
            EXPECT_EQ(result.standard_output, "") << test.file;
            EXPECT_EQ(result.standard_error, test.message) << test.file;
        }
    }

    TEST(VormelleToolRead, HelpDocumentsTheCommand)
    {
        const auto result = run_program("vormelle-tool", { "read", "--help" });
        EXPECT_EQ(result.exit_status, 0);
        // The help names the FILE argument and shows the *italic* mark used in the output.
        EXPECT_NE(result.standard_output.find("FILE"), std::string::npos);
        EXPECT_NE(result.standard_output.find("*italic*"), std::string::npos);
    }

} // namespace
} // namespace vormelle
