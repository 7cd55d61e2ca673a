#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace vormelle {

enum class RegexCase { sensitive, insensitive };

// One match: byte offsets into the subject, for the whole match and each capture group (absent when the group
// took no part in the match).
struct RegexMatch {
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    Span whole;
    std::vector<std::optional<Span>> groups;

    std::string_view group(std::string_view subject, std::size_t number) const;
};

// A regular expression compiled once with PCRE2 in UTF and UCP mode, so that \w, \s, \b and caseless matching
// follow Unicode. Subjects that are not valid UTF-8 are matched safely (ill-formed bytes never match a
// character), so no input can make matching fail. A pattern that does not compile is a programming error and
// throws std::logic_error. Matching is thread-safe: each call uses its own match data.
class UnicodeRegex {
public:
    explicit UnicodeRegex(std::string_view pattern, RegexCase letter_case = RegexCase::sensitive);
    ~UnicodeRegex();
    UnicodeRegex(const UnicodeRegex&) = delete;
    UnicodeRegex& operator=(const UnicodeRegex&) = delete;

    // The first match at or after byte offset `start`.
    std::optional<RegexMatch> search(std::string_view subject, std::size_t start = 0) const;
    bool found_in(std::string_view subject) const { return search(subject).has_value(); }
    // Pieces between the matches, empty pieces included; an empty match cuts only between two characters.
    std::vector<std::string> split(std::string_view subject) const;
    // Every match replaced by `replacement`, taken literally.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;

private:
    pcre2_real_code_8* m_code = nullptr;
};

} // namespace vormelle
