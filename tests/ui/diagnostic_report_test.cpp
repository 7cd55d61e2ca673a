/*
 * Tests the diagnostic text and its helpers. diagnostic_safe_url masks the access segment of a web
 * backend URL. diagnostic_report_text turns a DiagnosticFacts record into one "Label: value" line
 * per item, in a fixed order. slide_census counts slide kinds, and the import documentation lookup
 * tries folders in order. sample_facts supplies one filled record that the report tests compare
 * whole or change field by field.
 */
#include "ui/diagnostic_report.h"
#include "ui/import_documentation.h"
#include "ui/project_diagnostics.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    // A status object shaped like a web backend's: name, readiness, URL, three clients, and a
    // `details` object that can carry the token_path flag.
    nlohmann::json web_status(const std::string& url, const nlohmann::json& details)
    {
        return { { "backend_name", "web" }, { "ready", true }, { "url", url }, { "connected_clients", 3 },
            { "details", details } };
    }

    // Masking happens only when details.token_path is the boolean true. The segment before the
    // last path part is replaced, so with a trailing slash the empty last part leaves the segment
    // before it masked, and a longer path masks only its second-to-last segment. A single path
    // segment, an empty URL or no URL is left unchanged, or given as "".
    TEST(DiagnosticSafeUrl, HidesTheAccessPathOnly)
    {
        struct Case {
            const char* name;
            nlohmann::json status;
            std::string expected;
        };
        const nlohmann::json token { { "token_path", true } };
        const Case cases[] = {
            { "LAN token path", web_status("http://192.168.1.20:8080/k3y5ecret/view", token),
                "http://192.168.1.20:8080/<token>/view" },
            { "trailing slash: the token is second-to-last", web_status("http://10.0.0.2:8080/k3y5ecret/", token),
                "http://10.0.0.2:8080/<token>/" },
            { "longer path", web_status("http://h:1/a/k3y/view", token), "http://h:1/a/<token>/view" },
            { "too few parts", web_status("http://127.0.0.1:8080/view", token), "http://127.0.0.1:8080/view" },
            { "no token path", web_status("http://192.168.1.20:8080/plain/view", { { "token_path", false } }),
                "http://192.168.1.20:8080/plain/view" },
            { "token path not a boolean", web_status("http://h:1/k3y/view", { { "token_path", "yes" } }),
                "http://h:1/k3y/view" },
            { "no details", nlohmann::json { { "url", "http://h:1/k3y/view" } }, "http://h:1/k3y/view" },
            { "empty URL", web_status("", token), "" },
            { "no URL at all", nlohmann::json::object(), "" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(ui::diagnostic_safe_url(c.status), c.expected) << c.name;
    }

    // osc_last_error, the language refresh and error, and projection_warning keep their defaults.
    // The expected report shows them as "-", empty, and absent.
    ui::DiagnosticFacts sample_facts()
    {
        ui::DiagnosticFacts f;
        f.version = "9.8.7";
        f.os_description = "Linux 6.1.0 #1 SMP x86_64";
        f.os_name = "Linux";
        f.runtime = "Qt 6.4.2";
        f.project = "/shows/hamlet.sproj";
        f.slides = 42;
        f.missing_translation_1 = 5;
        f.missing_translation_2 = 7;
        f.live_locked = true;
        f.output_state = "paused";
        f.backend_status = web_status("http://192.168.1.20:8080/k3y5ecret/view", { { "token_path", true } });
        f.projection_mode = "original_translation";
        f.projection_screen = 1;
        f.split_profile = "theatre_dialogue";
        f.split_max_chars_per_line = 40;
        f.split_max_lines = 2;
        f.split_target_chars = 54;
        f.split_soft_min_chars = 14;
        f.split_preserve_dialogue = true;
        f.split_merge_orphans = false;
        f.global_font_size = 40;
        f.current_effective_font_size = 38;
        f.slides_with_size_offset = 2;
        f.last_preflight_issues = 4;
        f.osc_active = false;
        f.osc_status = "OSC disabled";
        f.osc_port = "9000";
        f.language.provider = "local_fallback";
        f.language.available_language_count = 21;
        f.language.source = "local fallback";
        f.language.chars_sent_this_month = 1234;
        f.settings_path = "/home/op/.config/vormelle/settings.json";
        f.autosave_path = "/home/op/.config/vormelle/autosave/current_autosave.sproj";
        f.logs_path = "/home/op/.config/vormelle/logs/vormelle.log";
        return f;
    }

    // Booleans print as True or False, and live lock prints as "locked". The URL goes through
    // diagnostic_safe_url, and the text has no trailing newline.
    TEST(DiagnosticReport, EveryItemInOrder)
    {
        const std::string expected = "Vormelle version: 9.8.7\n"
                                     "OS: Linux 6.1.0 #1 SMP x86_64\n"
                                     "Platform: Linux\n"
                                     "Runtime: Qt 6.4.2\n"
                                     "Project: /shows/hamlet.sproj\n"
                                     "Slides: 42\n"
                                     "Missing T1/T2: 5/7\n"
                                     "Live Lock: locked\n"
                                     "Output state: paused\n"
                                     "Active backend: web\n"
                                     "Backend ready: True\n"
                                     "Backend URL: http://192.168.1.20:8080/<token>/view\n"
                                     "Connected clients: 3\n"
                                     "Projection mode: original_translation\n"
                                     "Projection screen: 1\n"
                                     "Split profile: theatre_dialogue\n"
                                     "Split max chars per line: 40\n"
                                     "Split max lines: 2\n"
                                     "Split target chars: 54\n"
                                     "Split soft minimum: 14\n"
                                     "Split preserve dialogue lines: True\n"
                                     "Split merge orphans: False\n"
                                     "Global font size: 40\n"
                                     "Current effective font size: 38\n"
                                     "Slides with size offset: 2\n"
                                     "Last preflight issues: 4\n"
                                     "OSC input active: False\n"
                                     "OSC status: OSC disabled\n"
                                     "OSC last error: -\n"
                                     "OSC input port: 9000\n"
                                     "Translation provider: local_fallback\n"
                                     "Languages available: 21\n"
                                     "Language source: local fallback\n"
                                     "Language last refresh: \n"
                                     "Language last error: \n"
                                     "Translation chars this month: 1234\n"
                                     "Settings path: /home/op/.config/vormelle/settings.json\n"
                                     "Autosave path: /home/op/.config/vormelle/autosave/current_autosave.sproj\n"
                                     "Logs path: /home/op/.config/vormelle/logs/vormelle.log";
        EXPECT_EQ(ui::diagnostic_report_text(sample_facts()), expected);
    }

    TEST(DiagnosticReport, UnrunPreflightEmptyUrlAndTheProjectionWarning)
    {
        ui::DiagnosticFacts facts = sample_facts();
        // An unrun preflight, edit mode, an empty URL and a set OSC error each change one line.
        // Each line is searched with its newlines, so it must match a whole line.
        facts.last_preflight_issues.reset();
        facts.live_locked = false;
        facts.backend_status
            = { { "backend_name", "window" }, { "ready", false }, { "url", "" }, { "connected_clients", 0 } };
        facts.osc_last_error = "Address already in use";
        const std::string text = ui::diagnostic_report_text(facts);
        for (const char* line : { "\nLast preflight issues: not run\n", "\nLive Lock: edit mode\n",
                 "\nBackend URL: -\n", "\nBackend ready: False\n", "\nActive backend: window\n",
                 "\nOSC last error: Address already in use\n" })
            EXPECT_NE(text.find(line), std::string::npos) << line;
        // With projection_warning unset, no warning line is written.
        EXPECT_EQ(text.find("Current projection warning"), std::string::npos);

        facts.projection_warning = nlohmann::json { { "visible", true }, { "hidden_lines", 2 } };
        const std::string warned = ui::diagnostic_report_text(facts);
        // The warning comes last, as compact JSON. nlohmann::json sorts object keys, so
        // "hidden_lines" comes before "visible".
        EXPECT_TRUE(warned.ends_with("\nCurrent projection warning: {\"hidden_lines\":2,\"visible\":true}"));
    }

    TEST(ProjectDiagnostics, CensusCountsEveryKindOfSlide)
    {
        SlideRecords slides = slide_records_from_texts({ "Bonjour", "#BLACK", "# DIDASCALIE: Elle sort.",
            "# TRANSITION", "# SON: Orage", "# NOTE: props", "Merci", "" });
        // Records are copied, changed and stored back with set: slides 0 and 6 are pinned, and
        // only slide 6 gets a font offset.
        SlideRecord first = slides[0];
        first.pinned = true;
        slides.set(0, first);
        SlideRecord seventh = slides[6];
        seventh.pinned = true;
        seventh.font_offset = -3;
        slides.set(6, seventh);
        const ui::SlideCensus census = ui::slide_census(slides);
        EXPECT_EQ(census.slides, 8u);
        // "#BLACK" and the empty last slide count as black, making 2.
        EXPECT_EQ(census.black, 2u) << "an empty slide is black";
        EXPECT_EQ(census.stage_directions, 2u);
        EXPECT_EQ(census.sound_cues, 1u);
        // The four "#" lines other than "#BLACK" are the comments. Two of them are stage
        // directions and one is a sound cue, which leaves "Bonjour" and "Merci" as the only normal
        // projected slides.
        EXPECT_EQ(census.comments, 4u) << "stage directions and sound cues are comments too";
        EXPECT_EQ(census.normal_projected(), 2u);
        EXPECT_EQ(census.pins, 2u);
        EXPECT_EQ(census.with_font_offset, 1u);
    }

    TEST(ImportDocumentation, TriesTheDataRootThenTheProgramFolderThenItsParent)
    {
        ScratchDir root;
        const auto program = root / "install" / "bin";
        // The order is the data root's docs, the program folder's docs, then the docs of the
        // program folder's parent.
        const auto candidates = ui::import_documentation_candidates(root / "data", program);
        ASSERT_EQ(candidates.size(), 3u);
        EXPECT_EQ(candidates[0], root / "data" / "docs" / "IMPORT_TEXT_TEMPLATE.md");
        EXPECT_EQ(candidates[1], program / "docs" / "IMPORT_TEXT_TEMPLATE.md");
        EXPECT_EQ(candidates[2], root / "install" / "docs" / "IMPORT_TEXT_TEMPLATE.md");
        // With the data root equal to the program folder, the first two candidates are the same
        // path, and it is listed once.
        EXPECT_EQ(ui::import_documentation_candidates(program, program).size(), 2u) << "a folder is tried once";

        const ui::DocumentationLookup missing = ui::find_import_documentation(candidates);
        EXPECT_FALSE(missing.found);
        // When no candidate exists, found stays empty and last_tried names the last one tried.
        EXPECT_EQ(missing.last_tried, candidates[2]);

        root.write("install/docs/IMPORT_TEXT_TEMPLATE.md", "# Guide\n");
        EXPECT_EQ(ui::find_import_documentation(candidates).found, candidates[2]);
        root.write("install/bin/docs/IMPORT_TEXT_TEMPLATE.md", "# Guide\n");
        // With both files present the earlier candidate wins, even though the parent's file was
        // written first.
        EXPECT_EQ(ui::find_import_documentation(candidates).found, candidates[1]) << "the program's own folder first";
    }

} // namespace
} // namespace vormelle::testing
