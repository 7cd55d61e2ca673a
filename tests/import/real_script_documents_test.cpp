// Documents made the way users' files are made (tests/fixtures/import/real/make_real_fixtures.sh): the slides they
// give once read, normalised, prepared and split as the import does.

#include "core/project/project_error.h"
#include "core/script/script_import.h"
#include "import/document_import.h"
#include "import/document_readers.h"
#include "import/extract_subtitles.h"
#include "import/zip_archive.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vormelle {
namespace {

    using Slides = std::vector<std::string>;

    std::filesystem::path real_script(const std::string& name)
    {
        return std::filesystem::path(VORMELLE_TEST_FIXTURES) / "import" / "real" / name;
    }

    Slides imported_slides(const std::filesystem::path& path)
    {
        const PreparedScript prepared = prepare_theatre_script_text(normalize_import_text(read_text_document(path)));
        return smart_split(prepared.text, 40, 2, SplitSettings {});
    }

    TEST(RealScriptDocuments, EveryFormatOfAPublishedSceneGivesTheSameSlides)
    {
        const Slides expected { "Rosalinde: Laissez-moi donc parler.", "Orlando: Et vous le savez bien?",
            "# DIDASCALIE: Entre un serviteur, arm\u00e9", "Claudius: O\u00f9 est Polonius? Il me rendait fou.",
            "Marie: Bonjour, mon seigneur.", "Rosalinde: Silence.", "Claudius: Allez.", "Marie: Adieu.",
            "# DIDASCALIE: \u00c0 Rosalinde", "Orlando: Je pars.", "# DIDASCALIE: Il sort" };
        for (const char* name :
            { "published-scene.docx", "published-scene.odt", "published-scene.html", "published-scene.rtf" }) {
            EXPECT_EQ(imported_slides(real_script(name)), expected) << name;
        }
        const PreparedScript prepared = prepare_theatre_script_text(
            normalize_import_text(read_text_document(real_script("published-scene.odt"))));
        EXPECT_EQ(prepared.protected_terms,
            (std::vector<std::string> { "Rosalinde", "CLAUDIUS", "Claudius", "Orlando", "Marie" }));
    }

    TEST(RealScriptDocuments, ReviewedDocumentsReadWithChangesAcceptedAndNoComments)
    {
        const std::string expected
            = "**ORLANDO:** Mais, attendez, \u00e9coutez-moi.\n\n**ROSALINDE:** Laissez-moi parler.";
        EXPECT_EQ(read_text_document(real_script("review-changes.docx")), expected);
        EXPECT_EQ(read_text_document(real_script("review-changes.odt")), expected);
        EXPECT_EQ(imported_slides(real_script("review-changes.odt")),
            (Slides { "Orlando: Mais, attendez, \u00e9coutez-moi.", "Rosalinde: Laissez-moi parler." }));
    }

    TEST(RealScriptDocuments, ANamedBoldStyleIsBoldInEveryFormat)
    {
        const std::string expected
            = "**Rosalinde**\nLaissez-moi donc parler.\n**Orlando**\nEt vous le savez bien?\n**Rosalinde**\nOui.";
        for (const char* name : { "named-styles.odt", "named-styles.fodt", "named-styles.docx" })
            EXPECT_EQ(read_text_document(real_script(name)), expected) << name;
    }

    TEST(RealScriptDocuments, BracketedDirectionsBeforeSpeechKeepTheWordsSpoken)
    {
        EXPECT_EQ(imported_slides(real_script("bracket-speech.txt")),
            (Slides { "# DIDASCALIE: To PORTIA", "Antonio: I hold the world but as the world, Gratiano,",
                "A stage where every man must play a part.", "# SON: Thunder", "# DIDASCALIE: Aside",
                "Gratiano: Let me play the fool.", "# DIDASCALIE: Exit" }));
    }

    // A web edition: the cast and the headings are notes, the bold names over quoted blocks are speakers, the italic
    // song is the speech it stands in, the reply said twice stays words and the aside leaves the words spoken.
    TEST(RealScriptDocuments, AWebEditionsStructureIsRecognised)
    {
        EXPECT_EQ(imported_slides(real_script("web-edition.html")),
            (Slides { "A Play", "# Dramatis Personae", "# ORSINO", "# Duke of Illyria", "# FESTE", "# a clown",
                "# ACT I", "# SCENE I. A room.", "# DIDASCALIE: Enter ORSINO and FESTE", "Orsino: Sing, then.",
                "Feste: O mistress mine, where are you roaming?", "O, stay and hear.", "Orsino: Agreed.",
                "Feste: Agreed.", "# DIDASCALIE: Aside", "He is a fool." }));
    }

    // The same play's structure written by pandoc (Word, web page) and LibreOffice (OpenDocument, RTF): the cast
    // table and the heading are notes, the directions under the heading are cues before the first speaker, the
    // bold names over quoted blocks label their speeches, the italic song stays in the speech it stands in, and the
    // reply said twice stays words.
    TEST(RealScriptDocuments, APlaysStructureIsTheSameInEveryFormat)
    {
        const Slides expected { "# Dramatis Personae", "# Role", "# Text", "# FESTE", "# a clown", "# MARIA",
            "# a gentlewoman", "# Scene One", "# DIDASCALIE: A street.", "# DIDASCALIE: Enter FESTE and MARIA",
            "Feste: Will you hear a song, lady?", "Maria: No.", "Feste: You shall hear it all the same.",
            "O mistress mine, where are you roaming?", "O, stay and hear; your true love's coming.",
            "There, it is sung.", "Maria: No.", "Feste: Then I am gone: a fool's errand.", "# DIDASCALIE: Exit" };
        for (const char* name :
            { "play-structure.docx", "play-structure.odt", "play-structure.html", "play-structure.rtf" }) {
            EXPECT_EQ(imported_slides(real_script(name)), expected) << name;
        }
    }

    // A member that unpacks past the limit is refused with the operator's message before anything is unpacked.
    TEST(RealScriptDocuments, AHugeMemberIsRefusedWithAMessage)
    {
        const std::string huge(document_import::kLargestMemberBytes + 1, ' ');
        const std::string archive = testing::make_zip({ { "word/document.xml", huge } });
        try {
            document_import::read_docx(archive);
            FAIL() << "a member past the limit was read";
        } catch (const ProjectError& error) {
            EXPECT_EQ(std::string(error.what()),
                "The document's part \"word/document.xml\" unpacks to more than 64 MiB, far more than any script: "
                "the file is damaged or is not a script document.");
        }
        const std::string small = testing::make_zip({ { "content.xml", std::string(2048, ' ') } });
        const document_import::ZipArchive limited(small, 1024);
        EXPECT_THROW(limited.read_member("content.xml"), ProjectError);
        const document_import::ZipArchive roomy(small, 2048);
        EXPECT_EQ(roomy.read_member("content.xml")->size(), 2048U) << "a member exactly at the limit is read";
    }

} // namespace
} // namespace vormelle
