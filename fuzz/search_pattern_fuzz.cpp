// Feeds arbitrary bytes as a search the operator typed: the first line is the token, the second the replacement,
// the rest the slide text; the first byte picks the options. Patterns may be invalid or run away; nothing may
// crash, and every error must be a PatternError the console can show.

#include "core/search/occurrences.h"
#include "core/search/search_replace.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t first = input.find('\n');
    const std::string_view token = input.substr(0, first);
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    const std::size_t second = rest.find('\n');
    const std::string_view replacement = rest.substr(0, second);
    const std::string_view text = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    const vormelle::search::SearchOptions options { (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0 };
    try {
        static_cast<void>(vormelle::search::replace_all_text(text, token, replacement, options.case_sensitive,
            options.whole_word, options.regex_mode, (flags & 8) != 0));
    } catch (const vormelle::search::PatternError&) {
    }
    try {
        vormelle::SlideRecords slides;
        vormelle::SlideRecord slide;
        slide.text = std::string(text);
        slide.translation_1 = std::string(replacement);
        slides.push_back(slide);
        static_cast<void>(vormelle::search::find_occurrences(
            slides, vormelle::search::parse_query_tokens(token), options, vormelle::search::SearchScope::both));
    } catch (const vormelle::search::PatternError&) {
    }
    static_cast<void>(vormelle::search::clean_spacing(text));
    static_cast<void>(vormelle::search::replace_span_text(text, flags, size, replacement));
    return 0;
}
