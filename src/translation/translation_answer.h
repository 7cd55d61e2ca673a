#pragma once

#include <string>
#include <string_view>

// The two services' request bodies and the readers of their answers. The readers take whatever came over the
// network and either return the one translated text or throw TranslationError; they never return part of an
// answer.
namespace vormelle {

// {"q", "target", "format": "text"} plus "source" unless it is "auto" (Google then detects the language).
std::string google_translate_request(std::string_view text, std::string_view source, std::string_view target);
// {"q", "source" ("auto" allowed), "target", "format": "text"} plus "api_key" when one is given.
std::string libretranslate_request(
    std::string_view text, std::string_view source, std::string_view target, std::string_view api_key);

// data.translations[0].translatedText of a Google v2 answer; an {"error": {"message"}} answer throws its message.
std::string read_google_translate_answer(std::string_view body);
// translatedText of a LibreTranslate answer; an {"error": "..."} answer throws its message.
std::string read_libretranslate_answer(std::string_view body);

// The service's own error message in a failed answer's body, cut to 200 characters; "" when it has none.
std::string service_error_message(std::string_view body);

} // namespace vormelle
