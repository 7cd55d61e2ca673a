// Protected names: placeholders sent in place of the show's character names and the names put back after.
#include "translation/protected_terms.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    // One protection case: the terms to guard, the source text, and the text expected to be sent
    // for translation; name also becomes the test's name.
    struct ProtectCase {
        const char* name;
        std::set<std::string> terms;
        const char* text;
        const char* sent;
    };

    // Placeholder numbers follow the terms by length, longest first: in LongerNameFirst,
    // Jean-Pierre takes 000 and Jean 001. Only whole words match, and accented letters, digits and
    // underscores count as word characters.
    const ProtectCase kProtectCases[] = {
        { "CaseIsIgnored", { "Marie" }, "MARIE regarde Marie.", "STTERM000X regarde STTERM000X." },
        { "LongerNameFirst", { "Jean", "Jean-Pierre" }, "Jean-Pierre et Jean", "STTERM000X et STTERM001X" },
        { "WholeWordsOnly", { "Ann" }, "Anna, Ann_e, Ann2 et Ann.", "Anna, Ann_e, Ann2 et STTERM000X." },
        { "AccentedNeighboursAreLetters", { "Lea" }, "Leaé Lea", "Leaé STTERM000X" },
        { "BlankTermsAreNoTerms", { " ", "Paul" }, "Paul  dort", "STTERM000X  dort" },
        { "PatternCharactersAreText", { "M. (X)" }, "M. (X) et MaX", "STTERM000X et MaX" },
        { "NoTermFound", { "Zoé" }, "Personne ici", "Personne ici" },
    };

    class Protect : public ::testing::TestWithParam<ProtectCase> { };

    TEST_P(Protect, SendsPlaceholdersAndRestoresTheSetsSpelling)
    {
        const ProtectCase& c = GetParam();
        const ProtectedText protection = protect_terms_for_translation(c.text, c.terms);
        EXPECT_EQ(protection.text, c.sent);
        // A service that changed nothing gives the text back with every name in the set's spelling.
        std::string expected = c.text;
        // Only CaseIsIgnored changes on the round trip, because MARIE comes back in the set's
        // spelling, Marie.
        if (std::string(c.name) == "CaseIsIgnored")
            expected = "Marie regarde Marie.";
        EXPECT_EQ(restore_protected_terms(protection.text, protection), expected);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, Protect, ::testing::ValuesIn(kProtectCases),
        [](const ::testing::TestParamInfo<ProtectCase>& info) { return std::string(info.param.name); });

    TEST(ProtectedTerms, PlaceholdersHaveAtLeastThreeDigits)
    {
        // Numbers are zero-padded to three digits and grow past 999 without being cut.
        EXPECT_EQ(protected_term_placeholder(0), "STTERM000X");
        EXPECT_EQ(protected_term_placeholder(7), "STTERM007X");
        EXPECT_EQ(protected_term_placeholder(1000), "STTERM1000X");
    }

    TEST(ProtectedTerms, OnlyFoundTermsAreRecordedButNumbersFollowTheLengthOrder)
    {
        // Alexandra is the longest term and takes 000 even though it is absent, so Bob and Al
        // become 001 and 002; only the two terms found are recorded in placeholders.
        const ProtectedText protection = protect_terms_for_translation("Bob voit Al", { "Alexandra", "Bob", "Al" });
        EXPECT_EQ(protection.text, "STTERM001X voit STTERM002X");
        ASSERT_EQ(protection.placeholders.size(), 2U);
        EXPECT_EQ(protection.placeholders[0], std::make_pair(std::string("STTERM001X"), std::string("Bob")));
    }

    TEST(ProtectedTerms, RestoringIgnoresTheCaseTheServiceWroteThePlaceholderIn)
    {
        const ProtectedText protection = protect_terms_for_translation("Marie", { "Marie" });
        // Placeholders are matched without regard to case, so a service that changes their case
        // still gets the name restored.
        EXPECT_EQ(restore_protected_terms("Voici sTtErM000x !", protection), "Voici Marie !");
    }

} // namespace
} // namespace vormelle::testing
