// "vormelle-tool translate" against a real HTTP translation service on the loopback.
#include "core/project/project_io.h"
#include "support/fake_translation_server.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::run_program;
    using testing::ScratchDir;

    // Passed to the tool in VORMELLE_TRANSLATE_KEY, then searched for in the request headers, the
    // error output and the saved project.
    constexpr const char* kSecretKey = "tool-secret-key-42";

    class ToolTranslate : public ::testing::Test {
    protected:
        testing::ProgramResult tool(const std::vector<std::string>& arguments, bool with_service = true)
        {
            // The three translation variables are always set in this map, so the tool's
            // environment for them is decided here. When with_service is false, URL and key keep
            // the values written in this map, which the NoKeySaysWhatToSet refusal depends on.
            std::map<std::string, std::string> environment { { "XDG_CONFIG_HOME", (m_dir / "config").string() },
                { "VORMELLE_TRANSLATE_SERVICE", "" }, { "VORMELLE_TRANSLATE_URL", "" },
                { "VORMELLE_TRANSLATE_KEY", "" } };
            // With the service, requests go to the fake server's loopback URL carrying the fixed
            // key.
            if (with_service) {
                environment["VORMELLE_TRANSLATE_URL"] = m_server.url();
                environment["VORMELLE_TRANSLATE_KEY"] = kSecretKey;
            }
            return run_program("vormelle-tool", arguments, environment);
        }

        // Saves to the same scratch path on each call, so a test that called it twice would
        // overwrite the first project.
        fs::path project(const std::vector<std::string>& slides, const std::vector<std::string>& translations)
        {
            return save_project(
                m_dir / "show.sproj", slides, translations, {}, ProjectSaveOptions { true, false, false });
        }

        ScratchDir m_dir;
        // The fake server records each request it receives, which lets tests count requests and
        // inspect headers, paths and JSON bodies.
        testing::FakeTranslationServer m_server;
    };

    TEST_F(ToolTranslate, FillsMissingTranslationsPrintsProgressAndSaves)
    {
        // Slide 2 is a cue and slide 3 already has a translation, so with --missing only "Bonjour"
        // should be sent.
        const fs::path input = project({ "Bonjour", "# SON: orage", "Au revoir" }, { "", "", "Goodbye" });
        const fs::path output = m_dir / "out.sproj";
        const auto result = tool({ "translate", input.string(), "--missing", "--target", "de", "-o", output.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        // The estimate of 7 characters is the length of "Bonjour", the one text sent. The reply
        // carries the requested code "de" in brackets, as the saved translations show, and the cue
        // slide stays empty.
        EXPECT_EQ(result.standard_output,
            "Estimate: 7 characters\n"
            "Slide 1/3: [de] Bonjour\n"
            "Translated 1 slides, 0 failed; 7 characters counted this month\n");
        const LoadedProject saved = load_project(output);
        EXPECT_EQ(saved.translations, (std::vector<std::string> { "[de] Bonjour", "", "Goodbye" }));
        ASSERT_EQ(m_server.request_count(), 1U);
        // The key travels in the x-goog-api-key header of the single request.
        EXPECT_EQ(m_server.requests()[0].headers.at("x-goog-api-key"), kSecretKey);
        // The key reaches the service and nothing else: not the output, not the log, not the saved project.
        EXPECT_EQ(result.standard_error.find(kSecretKey), std::string::npos);
        EXPECT_EQ(testing::read_file(output).find(kSecretKey), std::string::npos);
    }

    TEST_F(ToolTranslate, AutoTranslatesByBlocksOverAnExistingMachineTranslation)
    {
        // --auto translates every slide, so the existing "One" is replaced as well as the empty
        // slide filled.
        const fs::path input = project({ "Un", "Deux" }, { "One", "" });
        const fs::path output = m_dir / "out.sproj";
        const auto result = tool({ "translate", input.string(), "--auto", "-o", output.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(load_project(output).translations, (std::vector<std::string> { "[fr] Un", "[fr] Deux" }));
        ASSERT_EQ(m_server.request_count(), 1U);
        // Both originals go out in one request joined by the separator text, and the reply is
        // split back into one translation per slide.
        EXPECT_EQ(m_server.requests()[0].json["q"], "Un ###__SPLIT__### Deux");
    }

    TEST_F(ToolTranslate, SecondaryFillsTranslationTwoOverLibreTranslate)
    {
        const fs::path input = project({ "Hallo" }, { "" });
        const fs::path output = m_dir / "out.sproj";
        // Here the service is named libretranslate and no key is given, so the request goes to its
        // /translate path with source and target in the JSON body.
        std::map<std::string, std::string> environment { { "XDG_CONFIG_HOME", (m_dir / "config").string() },
            { "VORMELLE_TRANSLATE_SERVICE", "libretranslate" }, { "VORMELLE_TRANSLATE_URL", m_server.url() },
            { "VORMELLE_TRANSLATE_KEY", "" } };
        const auto result = run_program("vormelle-tool",
            { "translate", input.string(), "--missing", "--secondary", "--source", "de", "-o", output.string() },
            environment);
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        ASSERT_EQ(m_server.request_count(), 1U);
        // No --target is passed, yet the body asks for en.
        EXPECT_EQ(m_server.requests()[0].target, "/translate");
        EXPECT_EQ(m_server.requests()[0].json["source"], "de");
        EXPECT_EQ(m_server.requests()[0].json["target"], "en");
        EXPECT_NE(testing::read_file(output).find("[en] Hallo"), std::string::npos);
    }

    // One refusal case: the options added to the command line, whether the fake service is
    // configured, and a text that the error output must contain.
    struct Refusal {
        const char* name;
        std::vector<std::string> options;
        bool with_service;
        const char* message;
    };

    // Each name becomes the test's suffix through the lambda in the instantiation below, so each
    // name must be a distinct identifier made of letters and digits.
    const Refusal kRefusals[] = {
        { "NoKeySaysWhatToSet", {}, false, "VORMELLE_TRANSLATE_KEY" },
        { "UnknownTarget", { "--target", "xx" }, true, "Unknown target language: xx" },
        { "AutoOfTranslationTwo", { "--auto", "--secondary" }, true, "--missing --secondary" },
    };

    // Reuses the fixture's helpers and fake server, taking a Refusal as its parameter.
    class ToolTranslateRefusal : public ToolTranslate, public ::testing::WithParamInterface<Refusal> { };

    TEST_P(ToolTranslateRefusal, EndsWithStatusOneAndWritesNothing)
    {
        const fs::path input = project({ "Bonjour" }, { "" });
        const fs::path output = m_dir / "out.sproj";
        std::vector<std::string> arguments { "translate", input.string(), "-o", output.string() };
        arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
        const auto result = tool(arguments, GetParam().with_service);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_NE(result.standard_error.find(GetParam().message), std::string::npos) << result.standard_error;
        // A refused run must neither create the output file nor contact the server, so the tool's
        // checks of arguments and settings come before any request or save.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(m_server.request_count(), 0U);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, ToolTranslateRefusal, ::testing::ValuesIn(kRefusals),
        [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle
