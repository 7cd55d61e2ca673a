/*
 * Checks the setup centre's fixed catalogue and the functions that turn typed field text into
 * values. The catalogue tests cover the twelve categories in order with their titles, summaries
 * and actions, which categories have no field page, and the lookup that falls back to the first
 * category. The field tests feed tables of inputs to the readers for whole numbers, decimals,
 * ports, colours, hosts and URLs. In every listed case a read holds either a value with an empty
 * error, or no value with a message. Screen choice labels with their index parsing, and audience
 * QR targets built from a JSON language list, are covered last.
 */
#include "core/setup_center/setup_center.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <map>

namespace vormelle::setup_center {
namespace {

    TEST(SetupCategories, ListTheTwelveCategoriesInTheirOrderWithTheirTitles)
    {
        // The categories are compared by position, so this order is part of what is checked, not
        // only the set of ids and titles.
        const std::vector<std::pair<std::string, std::string>> expected {
            { "project", "Project" },
            { "projection_content", "Projection Content" },
            { "projection_appearance", "Projection Appearance" },
            { "split_engine", "Split Engine" },
            { "text_filtering", "Text Filtering / Cue Rules" },
            { "operator_ui", "Operator UI" },
            { "backend_projection", "Backend / Projection Window" },
            { "audience_mode", "Audience Mode" },
            { "osc_remote", "OSC / Remote Control" },
            { "slide_editor", "Slide Actions" },
            { "safety_live", "Safety / Live" },
            { "advanced_debug", "Advanced / Debug" },
        };
        // ASSERT rather than EXPECT, so a count mismatch stops the test before the loop indexes
        // past the end of either list.
        ASSERT_EQ(SETUP_CATEGORIES.size(), expected.size());
        std::vector<std::string> ids;
        for (std::size_t index = 0; index < expected.size(); ++index) {
            EXPECT_EQ(SETUP_CATEGORIES[index].category_id, expected[index].first);
            EXPECT_EQ(SETUP_CATEGORIES[index].title, expected[index].second);
            EXPECT_FALSE(SETUP_CATEGORIES[index].summary.empty()) << expected[index].first;
            ids.push_back(expected[index].first);
        }
        // setup_category_ids() must return exactly the table's ids in the table's order.
        EXPECT_EQ(setup_category_ids(), ids);
        // Index 7 is audience_mode, the eighth entry of the expected list.
        EXPECT_EQ(SETUP_CATEGORIES[7].summary,
            "Read-only mobile subtitle stream, local-network QR code, and public language channels.");
    }

    TEST(SetupCategories, ActionsCarryTheirLabelsAccentsAndDangers)
    {
        // Labels are grouped per category and keep each category's action order. Accents and
        // dangers are keyed "category.action", so an action id used by two categories stays two
        // distinct entries.
        std::map<std::string, std::vector<std::string>> labels;
        std::set<std::string> accents;
        std::set<std::string> dangers;
        for (const SetupCategory& category : SETUP_CATEGORIES)
            for (const SetupAction& action : category.actions) {
                labels[category.category_id].push_back(action.label);
                if (action.accent)
                    accents.insert(category.category_id + "." + action.action_id);
                if (action.danger)
                    dangers.insert(category.category_id + "." + action.action_id);
            }
        EXPECT_EQ(labels["slide_editor"],
            (std::vector<std::string> { "Slide / translation editor", "Search / Replace", "Undo", "Redo",
                "Split current slide", "Merge next", "Add slide", "Delete current", "Pin / unpin" }));
        EXPECT_EQ(labels["safety_live"],
            (std::vector<std::string> { "Live Lock", "Panic Black", "Blackout", "Pause", "Resume",
                "Preflight before Live Lock", "Output state summary" }));
        EXPECT_EQ(labels["advanced_debug"],
            (std::vector<std::string> {
                "Logs", "Version", "Import template docs", "Copy low-level diagnostic report" }));
        // Exactly two actions are flagged as dangerous across the whole catalogue.
        EXPECT_EQ(dangers, (std::set<std::string> { "slide_editor.delete_slide", "safety_live.panic_black" }));
        EXPECT_EQ(accents,
            (std::set<std::string> { "project.save_project", "projection_content.apply_projection_content",
                "projection_appearance.apply_projection_appearance", "split_engine.apply_split_engine",
                "text_filtering.apply_text_filtering", "operator_ui.apply_operator_ui", "backend_projection.preflight",
                "audience_mode.apply_audience_mode", "audience_mode.create_audience_qr", "osc_remote.apply_osc",
                "slide_editor.slide_editor", "safety_live.toggle_live_lock", "advanced_debug.copy_diagnostic" }));
        // "preflight" is an action of two categories and counts once.
        const std::set<std::string> ids = setup_action_ids();
        EXPECT_TRUE(ids.count("preflight"));
        EXPECT_TRUE(ids.count("create_audience_qr"));
        // 54 is the number of distinct action ids. The per-category label lists above count
        // entries, not ids.
        EXPECT_EQ(ids.size(), 54U);
    }

    TEST(SetupCategories, OnlyTheLastThreeAreActionColumnsAndAnUnknownIdGivesTheFirst)
    {
        // A category without a field page is one that only shows a column of actions.
        std::vector<std::string> columns;
        for (const std::string& id : setup_category_ids())
            if (!has_field_page(id))
                columns.push_back(id);
        EXPECT_EQ(columns, (std::vector<std::string> { "slide_editor", "safety_live", "advanced_debug" }));
        EXPECT_EQ(setup_category_or_first("audience_mode").title, "Audience Mode");
        // An unknown id and an empty id both give the first category rather than failing.
        EXPECT_EQ(setup_category_or_first("nonsense").category_id, "project");
        EXPECT_EQ(setup_category_or_first("").category_id, "project");
    }

    TEST(SetupFields, WholeNumbersReadOrSayWhyNot)
    {
        // A case with no value must fail to read. Its error is the full expected message, and it
        // is empty exactly when a value is expected.
        struct Case {
            const char* name;
            const char* text;
            std::optional<int> value;
            const char* error;
        };
        // Negative numbers are accepted because range limits belong to the caller. Digits beyond
        // the int range saturate to the int limits instead of failing. Each message starts with
        // the field label, and quotes the raw text when the text is not blank.
        const Case cases[] = {
            { "plain", "42", 42, "" },
            { "blanks around", "  7 ", 7, "" },
            { "negative passes on for the setter to clamp", "-15", -15, "" },
            { "plus sign", "+3", 3, "" },
            { "huge saturates", "99999999999999999999999", std::numeric_limits<int>::max(), "" },
            { "huge negative saturates", "-99999999999999999999999", std::numeric_limits<int>::min(), "" },
            { "empty", "", std::nullopt, "Font size: a number is needed" },
            { "blank", "   ", std::nullopt, "Font size: a number is needed" },
            { "word", "big", std::nullopt, "Font size: 'big' is not a whole number" },
            { "decimal", "4.5", std::nullopt, "Font size: '4.5' is not a whole number" },
            { "sign alone", "-", std::nullopt, "Font size: '-' is not a whole number" },
            { "inner space", "1 2", std::nullopt, "Font size: '1 2' is not a whole number" },
        };
        for (const Case& example : cases) {
            const FieldRead<int> read = read_whole_number("Font size", example.text);
            EXPECT_EQ(read.value, example.value) << example.name;
            EXPECT_EQ(read.error, example.error) << example.name;
        }
    }

    TEST(SetupFields, DecimalsReadOrSayWhyNot)
    {
        struct Case {
            const char* text;
            std::optional<double> value;
            const char* error;
        };
        // Signs and exponents are accepted, so "-2.5e-1" gives -0.25. A comma decimal separator is
        // refused as not a number. nan, inf and an overflowing exponent such as 1e999 parse, but
        // are refused with the separate "not a finite number" message.
        const Case cases[] = {
            { "0.82", 0.82, "" },
            { "1", 1.0, "" },
            { "+1.25", 1.25, "" },
            { "-2.5e-1", -0.25, "" },
            { "", std::nullopt, "Ratio scale X: a number is needed" },
            { "wide", std::nullopt, "Ratio scale X: 'wide' is not a number" },
            { "1,2", std::nullopt, "Ratio scale X: '1,2' is not a number" },
            { "nan", std::nullopt, "Ratio scale X: 'nan' is not a finite number" },
            { "inf", std::nullopt, "Ratio scale X: 'inf' is not a finite number" },
            { "1e999", std::nullopt, "Ratio scale X: '1e999' is not a finite number" },
        };
        for (const Case& example : cases) {
            const FieldRead<double> read = read_decimal("Ratio scale X", example.text);
            EXPECT_EQ(read.value, example.value) << example.text;
            EXPECT_EQ(read.error, example.error) << example.text;
        }
    }

    TEST(SetupFields, PortsAreWholeNumbersFromOneTo65535)
    {
        struct Case {
            const char* text;
            std::optional<int> value;
            const char* error;
        };
        // Overflowing digits saturate first and then fail the range check, so they share the range
        // message with 0, 65536 and -80. Port messages carry no field label, unlike the other
        // readers.
        const Case cases[] = {
            { "8080", 8080, "" },
            { " 1 ", 1, "" },
            { "65535", 65535, "" },
            { "0", std::nullopt, "Port must be between 1 and 65535" },
            { "65536", std::nullopt, "Port must be between 1 and 65535" },
            { "-80", std::nullopt, "Port must be between 1 and 65535" },
            { "99999999999999999999", std::nullopt, "Port must be between 1 and 65535" },
            { "", std::nullopt, "The port is empty" },
            { "http", std::nullopt, "'http' is not a whole number" },
            { "80.5", std::nullopt, "'80.5' is not a whole number" },
        };
        for (const Case& example : cases) {
            const FieldRead<int> read = read_port(example.text);
            EXPECT_EQ(read.value, example.value) << example.text;
            EXPECT_EQ(read.error, example.error) << example.text;
        }
    }

    TEST(SetupFields, ColoursAreSixHexadecimalDigits)
    {
        // The result is normalised to lower case with a leading '#', which the input may omit, and
        // surrounding blanks are trimmed.
        EXPECT_EQ(read_colour("Text color", "#FFaa00").value, "#ffaa00");
        EXPECT_EQ(read_colour("Text color", " 0f1418 ").value, "#0f1418");
        // The three-digit short form, a doubled '#', seven digits and CSS-style notations are all
        // refused. Only the shared phrase of the message is checked.
        for (const char* bad : { "", "red", "#fff", "#12345g", "##123456", "1234567", "rgb(1,2,3)" }) {
            const FieldRead<std::string> read = read_colour("Text color", bad);
            EXPECT_FALSE(read) << bad;
            EXPECT_NE(read.error.find("is not a colour of six hexadecimal digits"), std::string::npos) << bad;
        }
    }

    TEST(SetupFields, HostsAreTrimmedDefaultToTheLoopbackAndHoldNoSpace)
    {
        // Blank or empty input gives the loopback address. Any inner whitespace is refused,
        // including a tab.
        EXPECT_EQ(read_host("Bind host", "  0.0.0.0 ").value, "0.0.0.0");
        EXPECT_EQ(read_host("Bind host", "").value, "127.0.0.1");
        EXPECT_EQ(read_host("Bind host", "   ").value, "127.0.0.1");
        const FieldRead<std::string> spaced = read_host("Bind host", "my host");
        EXPECT_FALSE(spaced);
        EXPECT_EQ(spaced.error, "Bind host: 'my host' holds a space");
        EXPECT_FALSE(read_host("Host", "10.0.0.1\t2"));
        // The public URL is trimmed like a host, but an empty URL stays empty instead of taking a
        // default. Its messages use the fixed label "Public base URL".
        EXPECT_EQ(read_public_url(" https://surtitles.example.org ").value, "https://surtitles.example.org");
        EXPECT_EQ(read_public_url("").value, "");
        EXPECT_EQ(read_public_url("https://a b.org").error, "Public base URL: 'https://a b.org' holds a space");
    }

    TEST(SetupFields, ScreenChoicesAndTheirIndexes)
    {
        // With no monitors a single default entry is offered, so the choice list is never empty.
        EXPECT_EQ(screen_choices({}), (std::vector<std::string> { "0 - default display" }));
        const std::vector<MonitorInfo> monitors { { 0, 0, 1920, 1080 }, { 1920, 0, std::nullopt, std::nullopt } };
        // Labels read "index - widthxheight @ x,y", and an unknown width or height prints as '?'.
        EXPECT_EQ(screen_choices(monitors), (std::vector<std::string> { "0 - 1920x1080 @ 0,0", "1 - ?x? @ 1920,0" }));
        // The index comes from the leading number of the label, and it can have more than one
        // digit. Text without a non-negative leading number gives 0.
        EXPECT_EQ(screen_choice_index("1 - ?x? @ 1920,0"), 1);
        EXPECT_EQ(screen_choice_index("12 - 800x600 @ 0,0"), 12);
        EXPECT_EQ(screen_choice_index("0 - default display"), 0);
        EXPECT_EQ(screen_choice_index("x - whatever"), 0);
        EXPECT_EQ(screen_choice_index(""), 0);
        EXPECT_EQ(screen_choice_index("-3 - odd"), 0);
    }

    TEST(SetupFields, QrTargetsFollowTheAvailableLanguages)
    {
        // An empty language array gives four fixed targets. The third is labelled from the primary
        // language code, upper-cased ("fr" becomes "FR").
        const auto none = audience_qr_targets(nlohmann::json::array(), "fr", "en");
        ASSERT_EQ(none.size(), 4U);
        EXPECT_EQ(none[0].label, "Landing / language choice");
        EXPECT_EQ(none[0].channel, "landing");
        EXPECT_EQ(none[2].label, "Translation 1 (FR)");
        EXPECT_EQ(none[3].channel, "translation_2");
        // Non-object entries such as 3 are skipped. When an entry has an "id", that id becomes the
        // target channel in place of its "channel" field, so French targets "fr". Otherwise the
        // entry's channel is used. The targets are the landing page plus one per usable entry,
        // three in all.
        const nlohmann::json languages = nlohmann::json::parse(
            R"([{"id":"fr","label":"French","channel":"translation_1"},{"label":"Original","channel":"original"}, 3])");
        const auto some = audience_qr_targets(languages, "fr", "en");
        ASSERT_EQ(some.size(), 3U);
        EXPECT_EQ(some[1].label, "French");
        EXPECT_EQ(some[1].channel, "fr");
        EXPECT_EQ(some[2].channel, "original");
        EXPECT_EQ(audience_languages_line(languages), "French, Original");
        // A null document, which is not an array, gives the placeholder sentence.
        EXPECT_EQ(audience_languages_line(nlohmann::json()), "No available audience language yet");
    }

} // namespace
} // namespace vormelle::setup_center
