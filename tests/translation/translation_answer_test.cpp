// The services' request bodies and the readers of their answers, good and bad.
#include "translation/translation_answer.h"
#include "translation/translation_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle::testing {
namespace {

    TEST(TranslationRequest, GoogleOmitsTheSourceWhenItIsAuto)
    {
        const auto automatic = nlohmann::json::parse(google_translate_request("Bonjour", "auto", "en"));
        EXPECT_EQ(automatic, (nlohmann::json { { "q", "Bonjour" }, { "target", "en" }, { "format", "text" } }));
        const auto french = nlohmann::json::parse(google_translate_request("Bonjour", "fr", "en"));
        EXPECT_EQ(french["source"], "fr");
    }

    TEST(TranslationRequest, LibreTranslateSendsAutoAndTheKeyOnlyWhenThereIsOne)
    {
        const auto open = nlohmann::json::parse(libretranslate_request("Hallo", "auto", "fr", ""));
        EXPECT_EQ(open,
            (nlohmann::json { { "q", "Hallo" }, { "source", "auto" }, { "target", "fr" }, { "format", "text" } }));
        const auto keyed = nlohmann::json::parse(libretranslate_request("Hallo", "de", "fr", "k1"));
        EXPECT_EQ(keyed["api_key"], "k1");
    }

    TEST(TranslationAnswer, ReadsTheTranslatedTextOfEachService)
    {
        EXPECT_EQ(read_google_translate_answer(
                      R"({"data":{"translations":[{"translatedText":"Hello","detectedSourceLanguage":"fr"}]}})"),
            "Hello");
        // The Google reader takes the text from data.translations[0].translatedText; the
        // detectedSourceLanguage field has no effect on the returned string.
        EXPECT_EQ(read_libretranslate_answer(R"({"translatedText":"Bonjour"})"), "Bonjour");
    }

    // One row of the bad-answer table: message is a substring the error's text must contain, not
    // the whole text.
    struct BadAnswer {
        const char* name;
        const char* body;
        const char* message; // part of the error's text
    };

    // Empty, HTML, truncated and invalid-UTF-8 bodies all count as unparsable, so invalid UTF-8 is
    // rejected at parsing rather than returned. A number under translatedText gets the same
    // message as a missing field. For a body with an error object, its message is carried into the
    // error text.
    const BadAnswer kBadGoogleAnswers[] = {
        { "Empty", "", "not JSON" },
        { "HtmlErrorPage", "<html><body><h1>502 Bad Gateway</h1></body></html>", "not JSON" },
        { "Truncated", R"({"data":{"translations":[{"translatedText":"Hel)", "not JSON" },
        { "NotAnObject", R"(["Hello"])", "not a JSON object" },
        { "NoData", R"({"result":"Hello"})", "no \"data\"" },
        { "NoTranslations", R"({"data":{"translations":[]}})", "no translation" },
        { "MissingField", R"({"data":{"translations":[{"text":"Hello"}]}})", "no \"translatedText\"" },
        { "TextIsANumber", R"({"data":{"translations":[{"translatedText":42}]}})", "no \"translatedText\"" },
        { "ServiceError", R"({"error":{"code":403,"message":"API key not valid"}})", "API key not valid" },
        { "InvalidUtf8", "{\"data\":{\"translations\":[{\"translatedText\":\"\xff\"}]}}", "not JSON" },
    };

    class BadGoogleAnswer : public ::testing::TestWithParam<BadAnswer> { };

    // The FAIL after the call catches a reader that returns instead of throwing. Any exception
    // other than TranslationError escapes the catch and fails the test.
    TEST_P(BadGoogleAnswer, ThrowsATranslationErrorSayingWhy)
    {
        try {
            read_google_translate_answer(GetParam().body);
            FAIL() << "no error";
        } catch (const TranslationError& error) {
            EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
        }
    }

    // The lambda names each generated test after its row, so row names must be unique and valid
    // test-name identifiers.
    INSTANTIATE_TEST_SUITE_P(Cases, BadGoogleAnswer, ::testing::ValuesIn(kBadGoogleAnswers),
        [](const ::testing::TestParamInfo<BadAnswer>& info) { return std::string(info.param.name); });

    // LibreTranslate reports errors as a plain string under "error", not an object as Google does;
    // that answer, an answer without translatedText and a body that is not JSON all throw.
    TEST(TranslationAnswer, LibreTranslateErrorsAndMissingFieldsThrow)
    {
        EXPECT_THROW(
            read_libretranslate_answer(R"({"error":"Invalid request: unsupported target"})"), TranslationError);
        EXPECT_THROW(read_libretranslate_answer(R"({"detectedLanguage":{"language":"fr"}})"), TranslationError);
        EXPECT_THROW(read_libretranslate_answer("Internal Server Error"), TranslationError);
    }

    TEST(TranslationAnswer, ServiceErrorMessagesAreCut)
    {
        const std::string long_message(500, 'x');
        // A 500-character service message comes back cut to exactly 200 characters. A body that is
        // not JSON gives an empty string, not an exception.
        EXPECT_EQ(service_error_message(R"({"error":{"message":")" + long_message + "\"}}").size(), 200U);
        EXPECT_EQ(service_error_message("<html>"), "");
    }

} // namespace
} // namespace vormelle::testing
