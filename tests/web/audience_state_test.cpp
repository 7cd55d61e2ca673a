/*
 * Checks the audience state layer that turns a projection packet into what phones receive. It
 * covers language and channel name normalisation, the languages offered, matching a request to
 * one, the payload for each show state, the change signature and the show title lookup.
 * packet_with builds a real packet through build_projection_packet, so tests start from the shape
 * the projection produces and then edit single fields. Channels are original, translation_1 and
 * translation_2, and each offered language is an id, channel, code and label.
 */
#include "output/projection_packet.h"
#include "web/audience_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle::audience {
namespace {

    // Every packet is slide 4 of 9 with the original visible and composed text equal to the
    // original. Translation languages default to fr and de.
    Json packet_with(const std::string& original, const std::string& first, const std::string& second,
        const std::string& language_1 = "fr", const std::string& language_2 = "de")
    {
        ProjectionPacketArguments arguments;
        arguments.slide_index = 4;
        arguments.slide_count = 9;
        arguments.original = original;
        arguments.translation_1 = first;
        arguments.translation_2 = second;
        arguments.original_visible = true;
        arguments.language_1 = language_1;
        arguments.language_2 = language_2;
        arguments.composed_text = original;
        return build_projection_packet(arguments).to_dict();
    }

    // Flattens each language to id/channel/code/label so a whole list can be checked with one
    // ElementsAre.
    std::vector<std::string> ids(const std::vector<AudienceLanguage>& languages)
    {
        std::vector<std::string> out;
        for (const auto& language : languages)
            out.push_back(language.id + "/" + language.channel + "/" + language.code + "/" + language.label);
        return out;
    }

    TEST(AudienceNormalise, LanguageIdsAndChannels)
    {
        // normalize_channel gives a channel only for recognised aliases such as tr1, Secondary or
        // ORIG, and an empty string for plain codes. normalize_language_id trims, lowercases and
        // hyphenates, so pt_BR becomes pt-br.
        const std::tuple<std::string, std::string, std::string> cases[] = {
            // value, language id, channel
            { "", "", "" },
            { " Secondary ", "translation_2", "translation_2" },
            { "pt_BR", "pt-br", "" },
            { "Translation 1", "translation-1", "translation_1" },
            { "tr1", "translation_1", "translation_1" },
            { "translation-2", "translation_2", "translation_2" },
            { "ORIG", "original", "original" },
            { "original_text", "original", "original" },
            { "original", "original", "original" },
            { "translation_1", "translation-1", "translation_1" },
            { "fr", "fr", "" },
            { "Zh Hant", "zh-hant", "" },
        };
        for (const auto& [value, id, channel] : cases) {
            SCOPED_TRACE(value);
            EXPECT_EQ(normalize_language_id(value), id);
            EXPECT_EQ(normalize_channel(value), channel);
        }
        // The label is the trimmed code in capitals, or the given default when the code is blank.
        EXPECT_EQ(language_label(" fr ", "Translation 1"), "FR");
        EXPECT_EQ(language_label("  ", "Translation 1"), "Translation 1");
        // Carriage returns are dropped and each line and the whole text are trimmed: "\r\n a\r\nb
        // \r" gives "a\nb".
        EXPECT_EQ(clean_text("\r\n a\r\nb \r"), "a\nb");
    }

    TEST(AudienceNormalise, EnabledChannelsIgnoreOtherKeys)
    {
        const auto channels
            = normalize_enabled_channels(Json { { "translation_1", false }, { "bogus", false }, { "original", 1 } });
        // The fields run original, translation_1, translation_2 and default to enabled. Unknown
        // keys are ignored, 1 counts as true, a missing key stays enabled, and a non-object gives
        // the defaults.
        EXPECT_EQ(channels, (AudienceChannels { true, false, true }));
        EXPECT_EQ(normalize_enabled_channels(Json("nonsense")), AudienceChannels {});
    }

    TEST(AudienceLanguages, FromTheWholeShow)
    {
        const std::vector<std::string> originals { "", "Bonjour" };
        const std::vector<std::string> empty { "", " \n " };
        const std::vector<std::string> some { "", "Hello" };
        // original is offered because one slide has original text. translation_2 has the same code
        // fr as translation_1, so it keeps the channel name as its id instead of a second fr.
        EXPECT_THAT(ids(build_available_languages_from_project(originals, some, some, "fr", "FR", {}, true)),
            ::testing::ElementsAre(
                "original/original/original/Original", "fr/translation_1/fr/FR", "translation_2/translation_2/fr/FR"));
        // Whitespace-only texts count as empty, so only translation_1 is offered. With no code,
        // its id and label fall back to the channel's own names.
        EXPECT_THAT(ids(build_available_languages_from_project(empty, some, empty, "", "", {}, true)),
            ::testing::ElementsAre("translation-1/translation_1//Translation 1"));
        EXPECT_TRUE(build_available_languages_from_project(originals, some, some, "fr", "de", {}, false).empty());
        // original is disabled and translation_2 is empty, which leaves pt_BR alone with its label
        // in capitals.
        EXPECT_THAT(ids(build_available_languages_from_project(
                        originals, some, empty, "pt_BR", "", AudienceChannels { false, true, true }, true)),
            ::testing::ElementsAre("pt-br/translation_1/pt-br/PT_BR"));
    }

    TEST(AudienceLanguages, FromThePacketDiagnosticsList)
    {
        Json packet = packet_with("a", "b", "c");
        packet["diagnostics"]["audience_languages"] = Json::array({
            Json { { "id", "FR" }, { "channel", "translation_1" }, { "code", "fr" }, { "label", "Français" } },
            Json { { "id", "fr" }, { "channel", "t2" } },
            Json { { "channel", "nowhere" } },
            "not a map",
            Json { { "channel", "original" }, { "available", false } },
        });
        // FR is lowercased to fr. The second entry's channel t2 becomes translation_2, and since
        // fr is already taken its id, code and label come from the channel. The unknown channel,
        // the non-object entry and the unavailable original are all dropped.
        EXPECT_THAT(ids(available_audience_languages(packet, {}, true)),
            ::testing::ElementsAre(
                "fr/translation_1/fr/Français", "translation_2/translation_2/translation_2/TRANSLATION_2"));
        EXPECT_THAT(ids(available_audience_languages(packet, { true, false, true }, true)),
            ::testing::ElementsAre("translation_2/translation_2/translation_2/TRANSLATION_2"));
        EXPECT_TRUE(available_audience_languages(packet, {}, false).empty());
        // A packet that is not an object offers no languages.
        EXPECT_TRUE(available_audience_languages(Json::array(), {}, true).empty());
    }

    TEST(AudienceLanguages, ResolvingARequest)
    {
        const Json packet = packet_with("Bonjour", "Hello", "");
        // Codes match without regard to case, and channel names, aliases and label forms all
        // resolve to the same translation_1 record.
        for (const std::string request : { "fr", "FR", "translation_1", "t1", "primary", "Translation 1" }) {
            SCOPED_TRACE(request);
            const auto record = resolve_audience_language(packet, request, {}, true);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->channel, "translation_1");
        }
        const Json french = packet_with("Bonjour", "Hello", "", "en");
        // translation_2 (de) is empty here, so de is not offered and the request falls back to
        // original, as does an empty request.
        EXPECT_EQ(resolve_audience_language(french, "de", {}, true)->id, "original");
        EXPECT_EQ(resolve_audience_language(french, "", {}, true)->id, "original");
        // With no text on any channel there is nothing to resolve.
        EXPECT_FALSE(resolve_audience_language(packet_with("", "", ""), "fr", {}, true));
    }

    TEST(AudiencePayload, StatusCases)
    {
        // When disabled, the payload is a status with both flags false and no slide position.
        EXPECT_EQ(audience_payload(Json::object(), "fr", {}, false).dump(),
            R"({"type":"status","state":"disabled","message":"Audience Mode is disabled","blackout":false,"paused":false})");
        // An empty packet or one of another schema means the show has not started, so the state is
        // waiting.
        EXPECT_EQ(audience_payload(Json::object(), "fr", {}, true)["message"], "Waiting for the show to start");
        EXPECT_EQ(audience_payload(Json { { "schema", "other" } }, "fr", {}, true)["state"], "waiting");
        Json empty = packet_with("", "", "");
        empty["paused"] = true;
        // A valid packet with no text still reports waiting, and it carries paused and the slide
        // position from the packet.
        EXPECT_EQ(audience_payload(empty, "fr", {}, true).dump(),
            R"({"type":"status","state":"waiting","message":"No audience subtitle language is available",)"
            R"("blackout":false,"paused":true,"slide_index":4,"slide_count":9})");
    }

    TEST(AudiencePayload, SubtitleForTheResolvedChannel)
    {
        Json packet = packet_with(" Bonjour\r\n", "Hello", "Hallo");
        // Hiding a line on the projection does not remove it from the text sent to phones.
        packet["lines"][1]["visible"] = false; // hidden on the projection, still offered to phones
        const Json payload = audience_payload(packet, "FR", {}, true);
        std::vector<std::string> keys;
        for (const auto& [key, value] : payload.items())
            keys.push_back(key);
        // Json keeps keys in insertion order, so the payload's field order is fixed and checked
        // here.
        EXPECT_THAT(keys,
            ::testing::ElementsAre("type", "slide_index", "slide_count", "language", "channel", "label", "text",
                "state", "blackout", "paused", "packet_id", "timestamp", "show_title"));
        EXPECT_EQ(payload["text"], "Hello");
        EXPECT_EQ(payload["language"], "fr");
        EXPECT_EQ(payload["state"], "live");
        EXPECT_EQ(payload["slide_index"], 4);
        EXPECT_EQ(payload["show_title"], "Vormelle");
        // The original is sent trimmed, without its spaces or CRLF.
        EXPECT_EQ(audience_payload(packet, "original", {}, true)["text"], "Bonjour");
    }

    TEST(AudiencePayload, PauseBlackoutBlackAndCommentSlides)
    {
        Json packet = packet_with("Bonjour", "Hello", "Hallo");
        // Paused still sends the current text and only changes the state.
        packet["output_state"] = "PAUSED";
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["state"], "paused");
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["text"], "Hello");

        packet = packet_with("Bonjour", "Hello", "Hallo");
        // Panic black blanks the text.
        packet["panic_black"] = true;
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["state"], "blackout");
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["text"], "");

        packet = packet_with("Bonjour", "Hello", "Hallo");
        // A black slide blanks the text and sets blackout for any language, here the de channel.
        packet["is_black_slide"] = true;
        const Json black = audience_payload(packet, "de", {}, true);
        EXPECT_EQ(black["state"], "blackout");
        EXPECT_EQ(black["blackout"], true);
        EXPECT_EQ(black["text"], "");

        // On a comment slide the text comes from composed_text and not from the line. An empty
        // composed text gives empty text while the state stays live.
        packet = packet_with("(She leaves.)", "", "");
        packet["is_comment_slide"] = true;
        packet["composed_text"] = "";
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["text"], "");
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["state"], "live");
        packet["composed_text"] = "(She leaves.)";
        EXPECT_EQ(audience_payload(packet, "fr", {}, true)["text"], "(She leaves.)");
    }

    TEST(AudiencePayload, SignatureIsCanonicalAndIgnoresTheTimestamp)
    {
        Json packet = packet_with("Bonjour", "Hello", "Hallo");
        const Json payload = audience_payload(packet, "fr", {}, true);
        Json later = payload;
        later["timestamp"] = "2099-01-01T00:00:00.000Z";
        // The timestamp is left out of the signature, so only a real content change, like the text
        // below, alters it.
        EXPECT_EQ(state_signature(payload), state_signature(later));
        later["text"] = "Changed";
        EXPECT_NE(state_signature(payload), state_signature(later));
        // The signature keeps a fixed set of keys in sorted order with null for those missing, and
        // drops type and any other key.
        EXPECT_EQ(state_signature(Json { { "type", "status" }, { "state", "waiting" } }),
            R"({"blackout":null,"channel":null,"language":null,"packet_id":null,"paused":null,"slide_index":null,"state":"waiting","text":null})");
    }

    TEST(AudienceShowTitle, DiagnosticsThenTopLevelThenFallback)
    {
        // The diagnostics title wins over the top-level one and is trimmed. A non-object packet
        // gives the fallback passed in.
        EXPECT_EQ(
            show_title_from_packet(Json { { "diagnostics", { { "show_title", " Rosa " } } }, { "show_title", "x" } }),
            "Rosa");
        EXPECT_EQ(show_title_from_packet(Json { { "show_title", "Top" } }), "Top");
        EXPECT_EQ(show_title_from_packet(Json::object()), "Vormelle");
        EXPECT_EQ(show_title_from_packet(Json(3), "X"), "X");
    }

} // namespace
} // namespace vormelle::audience
