/*
 * Builds the JSON request bodies for Google v2 and LibreTranslate and reads their answers. Both
 * readers pass through parse_answer, which rejects anything but a JSON object. An "error" member
 * then becomes a TranslationError, with its text taken by error_text. service_error_message reuses
 * error_text without throwing, to describe a failed HTTP status.
 */
#include "translation/translation_answer.h"

#include "core/text/text.h"
#include "translation/translation_client.h"

#include <nlohmann/json.hpp>

namespace vormelle {

namespace {

    // Caps how much of the service's own message enters an error text, applied after trimming.
    constexpr std::size_t kErrorMessageLimit = 200;

    nlohmann::json parse_answer(std::string_view body)
    {
        // An HTML error page from a proxy, a truncated body or bytes that are not UTF-8 all end here.
        nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
        // parse was called with exceptions off, so bad input yields a discarded value instead of a
        // parse_error.
        if (answer.is_discarded())
            throw TranslationError("the translation service's answer is not JSON");
        if (!answer.is_object())
            throw TranslationError("the translation service's answer is not a JSON object");
        return answer;
    }

    std::string error_text(const nlohmann::json& error)
    {
        std::string message;
        if (error.is_string())
            message = error.get<std::string>();
        else if (error.is_object() && error.contains("message") && error["message"].is_string())
            message = error["message"].get<std::string>();
        return text::slice(text::trim(message), 0, kErrorMessageLimit);
    }

    [[noreturn]] void throw_service_error(const nlohmann::json& answer)
    {
        // Precondition: the caller has checked contains("error"), so the const operator[] finds
        // the key.
        const std::string message = error_text(answer["error"]);
        throw TranslationError(
            message.empty() ? "the translation service reported an error" : "translation service: " + message);
    }

} // namespace

std::string google_translate_request(std::string_view text, std::string_view source, std::string_view target)
{
    // ordered_json keeps the keys in the order they are set here, so the body reads q, source,
    // target, format.
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["q"] = text;
    // An empty source is treated like "auto" and left out.
    if (source != "auto" && !source.empty())
        request["source"] = source;
    request["target"] = target;
    request["format"] = "text";
    // Compact output with no ASCII escaping; invalid UTF-8 in the text becomes U+FFFD instead of
    // making dump throw.
    return request.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string libretranslate_request(
    std::string_view text, std::string_view source, std::string_view target, std::string_view api_key)
{
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["q"] = text;
    // LibreTranslate always gets a source, so an empty one becomes "auto".
    request["source"] = source.empty() ? std::string_view("auto") : source;
    request["target"] = target;
    request["format"] = "text";
    if (!api_key.empty())
        request["api_key"] = api_key;
    return request.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string read_google_translate_answer(std::string_view body)
{
    const nlohmann::json answer = parse_answer(body);
    // An "error" member wins even when "data" is present too.
    if (answer.contains("error"))
        throw_service_error(answer);
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        throw TranslationError("the translation service's answer has no \"data\"");
    const auto translations = data->find("translations");
    if (translations == data->end() || !translations->is_array() || translations->empty())
        throw TranslationError("the translation service's answer has no translation");
    // Only the first translation is read, since the request carried one "q".
    const nlohmann::json& first = translations->front();
    if (!first.is_object() || !first.contains("translatedText") || !first["translatedText"].is_string())
        throw TranslationError("the translation service's answer has no \"translatedText\"");
    return first["translatedText"].get<std::string>();
}

std::string read_libretranslate_answer(std::string_view body)
{
    const nlohmann::json answer = parse_answer(body);
    if (answer.contains("error"))
        throw_service_error(answer);
    const auto translated = answer.find("translatedText");
    if (translated == answer.end() || !translated->is_string())
        throw TranslationError("the translation service's answer has no \"translatedText\"");
    return translated->get<std::string>();
}

std::string service_error_message(std::string_view body)
{
    // Never throws, since a failed request's body may be an HTML page or empty; any such body
    // gives "".
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("error"))
        return {};
    return error_text(answer["error"]);
}

} // namespace vormelle
