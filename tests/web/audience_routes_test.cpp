/*
 * Checks audience page rendering, static asset lookup and response encoding. The fixture writes
 * small templates and assets into a scratch directory and points the data directory variable at
 * it. That makes render_index, render_watch and static_asset read these files and not the shipped
 * ones. Other tests check compact JSON and server-sent event framing. The last test checks that
 * the shipped pages keep their placeholders and use only relative addresses.
 */
#include "support/scratch_dir.h"
#include "web/audience_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vormelle::audience {
namespace {

    using ::testing::HasSubstr;

    class AudienceTemplates : public ::testing::Test {
    protected:
        // scratch is declared before data_dir, so it is built first and its path exists when the
        // variable is set.
        AudienceTemplates()
            : data_dir("VORMELLE_DATA_DIR", scratch.path().string())
        {
            // TITLE appears twice so the test proves every occurrence is replaced, not only the
            // first.
            scratch.write("web/templates/audience_index.html",
                "<t>{{TITLE}}</t><s>{{LANGUAGES_JSON}}</s><e>{{AUDIENCE_ENABLED}}</e><w>{{WARNING}}</w>{{TITLE}}");
            scratch.write("web/templates/audience_watch.html", "{{TITLE}}|{{LANG}}|{{LABEL}}");
            scratch.write("web/static/site.css", "body{}");
            scratch.write("web/static/app.js", "go()");
            // A file outside static that a climbing path could reach if lookup followed the whole
            // path.
            scratch.write("web/templates/secret.txt", "no");
        }
        testing::ScratchDir scratch;
        testing::ScopedEnvironment data_dir;
    };

    TEST_F(AudienceTemplates, IndexEscapesTitleAndLanguageListDifferently)
    {
        const std::vector<AudienceLanguage> languages { { "fr", "translation_1", "fr", "R&D \"<b>\"", true } };
        const std::string page = render_index("Rosa & Co's", languages, true, "<warn>");
        // The title is HTML-escaped (& as &amp;, ' as &#x27;). The language list is compact JSON
        // whose strings also escape quotes, <, > and &, so the label's quotes become \" and its
        // tag becomes &lt;b&gt;. The warning is escaped as well.
        EXPECT_EQ(page,
            "<t>Rosa &amp; "
            "Co&#x27;s</t><s>[{\"id\":\"fr\",\"channel\":\"translation_1\",\"code\":\"fr\",\"label\":\"R&amp;D "
            "\\\"&lt;b&gt;\\\"\",\"available\":true}]</s><e>true</e><w>&lt;warn&gt;</w>Rosa &amp; Co&#x27;s");
        // An empty title falls back to the default title, no languages give [], a disabled
        // audience gives false and the warning defaults to empty.
        EXPECT_THAT(render_index("", {}, false), HasSubstr("<t>Vormelle</t><s>[]</s><e>false</e><w></w>"));
    }

    TEST_F(AudienceTemplates, WatchFallsBackForAnEmptyLabel)
    {
        // An empty label falls back to the language code, and to "Subtitle" when both are empty.
        // Quotes in the code are escaped as &quot; in both places.
        EXPECT_EQ(render_watch("", "fr", "FR"), "Vormelle|fr|FR");
        EXPECT_EQ(render_watch("T", "\"x\"", ""), "T|&quot;x&quot;|&quot;x&quot;");
        EXPECT_EQ(render_watch("T", "", ""), "T||Subtitle");
    }

    TEST_F(AudienceTemplates, StaticAssetsByLastComponentOnly)
    {
        EXPECT_EQ(static_asset("site.css").content_type, "text/css; charset=utf-8");
        EXPECT_EQ(static_asset("site.css").bytes, "body{}");
        EXPECT_EQ(static_asset("app.js").content_type, "application/javascript; charset=utf-8");
        // Only the last path component, after either kind of slash, is looked up in static, so a
        // climbing path still serves static/app.js.
        EXPECT_EQ(static_asset("../../etc/app.js").bytes, "go()");
        EXPECT_EQ(static_asset("..\\app.js").bytes, "go()");
        // Each of these has an empty, dot, dot-dot or absent last component, or names a file that
        // is not in static, so each throws.
        for (const std::string name : { "../templates/secret.txt", "", ".", "..", "dir/", "missing.js" }) {
            SCOPED_TRACE(name);
            EXPECT_THROW(static_asset(name), FileNotFoundError);
        }
    }

    TEST_F(AudienceTemplates, AMissingTemplateIsAnErrorOfThatRequest)
    {
        std::filesystem::remove(scratch / "web/templates/audience_watch.html");
        // A template deleted after setup makes only this call throw, with no cached copy to fall
        // back on.
        EXPECT_THROW(render_watch("T", "fr", "FR"), FileNotFoundError);
    }

    TEST(AudienceEncoding, CompactJsonAndEventFormat)
    {
        const Json payload { { "text", "Grüße" }, { "n", 1 } };
        // No spaces are added, and non-ASCII text stays as UTF-8 bytes and is not turned into
        // escapes.
        EXPECT_EQ(json_response(payload), "{\"text\":\"Grüße\",\"n\":1}");
        // The event name defaults to message, and the blank line that ends each event is included.
        EXPECT_EQ(sse_event(payload), "event: message\ndata: {\"text\":\"Grüße\",\"n\":1}\n\n");
        EXPECT_EQ(sse_event(Json::object(), "ping"), "event: ping\ndata: {}\n\n");
    }

    TEST(ShippedPages, HoldTheirPlaceholdersAndUseRelativeAddressesOnly)
    {
        const auto read = [](const char* relative) {
            // The shipped web folder sits two levels above the fixtures directory.
            return testing::read_file(
                std::filesystem::path(VORMELLE_TEST_FIXTURES).parent_path().parent_path() / "web" / relative);
        };
        const std::string index = read("templates/audience_index.html");
        for (const char* placeholder : { "{{TITLE}}", "{{LANGUAGES_JSON}}", "{{AUDIENCE_ENABLED}}", "{{WARNING}}" })
            EXPECT_THAT(index, HasSubstr(placeholder));
        const std::string watch = read("templates/audience_watch.html");
        for (const char* placeholder : { "{{TITLE}}", "{{LANG}}", "{{LABEL}}" })
            EXPECT_THAT(watch, HasSubstr(placeholder));
        // Root-absolute href or src values, string literals starting with a slash and plain http
        // addresses are all rejected in every shipped page and asset.
        for (const std::string& page : { index, watch, read("static/audience.js"), read("static/audience.css") }) {
            EXPECT_THAT(page, ::testing::Not(HasSubstr("href=\"/")));
            EXPECT_THAT(page, ::testing::Not(HasSubstr("src=\"/")));
            EXPECT_THAT(page, ::testing::Not(HasSubstr("(\"/")));
            EXPECT_THAT(page, ::testing::Not(HasSubstr("http://")));
        }
    }

} // namespace
} // namespace vormelle::audience
