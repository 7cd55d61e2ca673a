/*
 * Turns slide texts into comparison keys and lower-case word lists, and rates how alike two word
 * lists are as twice their shared words over the total number of words. Shared words are counted
 * in order by a two-row longest-common-subsequence table, or as a bag when the two lists are too
 * long for that table.
 */
#include "core/revision/text_similarity.h"

#include "core/text/text.h"

#include <algorithm>
#include <map>

namespace vormelle::revision {

std::string slide_key(std::string_view text) { return text::join(text::split_whitespace(text::to_lower(text)), " "); }

std::vector<std::string> slide_words(std::string_view text)
{
    std::vector<std::string> words;
    std::u32string word;
    // The text is lowered before it is decoded into code points. Any code point that is not a word
    // character ends the current word, so runs of punctuation or blanks yield no empty words.
    for (const char32_t c : text::decode(text::to_lower(text))) {
        if (text::is_word_char(c)) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(text::encode(word));
            word.clear();
        }
    }
    // The last word has no separator after it, so it is flushed here.
    if (!word.empty()) {
        words.push_back(text::encode(word));
    }
    return words;
}

namespace {

    // Above this many word pairs the order is left out and the shared words are counted as a bag: a slide is a
    // few dozen words, so only a pasted-in page of prose gets there.
    constexpr std::size_t kLargestOrderedComparison = 250'000;

    std::size_t shared_in_order(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        // Only two rows are kept, so memory follows the length of b, and column 0 stays 0. After
        // the last swap, previous holds the final row; when a is empty it is all zeros.
        std::vector<std::size_t> previous(b.size() + 1, 0);
        std::vector<std::size_t> row(b.size() + 1, 0);
        for (const auto& word : a) {
            for (std::size_t j = 0; j < b.size(); ++j) {
                row[j + 1] = word == b[j] ? previous[j] + 1 : std::max(previous[j + 1], row[j]);
            }
            std::swap(previous, row);
        }
        return previous.back();
    }

    // Each word of b uses up one remaining occurrence from a. Order is ignored, so the count can
    // exceed the in-order one.
    std::size_t shared_as_bag(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        std::map<std::string_view, long> counts;
        for (const auto& word : a) {
            ++counts[word];
        }
        std::size_t shared = 0;
        for (const auto& word : b) {
            auto found = counts.find(word);
            if (found != counts.end() && found->second > 0) {
                --found->second;
                ++shared;
            }
        }
        return shared;
    }

} // namespace

double word_similarity(const std::vector<std::string>& old_words, const std::vector<std::string>& new_words)
{
    const std::size_t total = old_words.size() + new_words.size();
    // Two empty lists count as the same.
    if (total == 0) {
        return 1.0;
    }
    // For example, 600 and 500 words make 300,000 pairs, which is over the limit, so the bag count
    // is used. Lists of 3 and 5 words sharing 2 give 2 * 2 / 8 = 0.5.
    const std::size_t shared = old_words.size() * new_words.size() > kLargestOrderedComparison
        ? shared_as_bag(old_words, new_words)
        : shared_in_order(old_words, new_words);
    return 2.0 * static_cast<double>(shared) / static_cast<double>(total);
}

double text_similarity(std::string_view old_text, std::string_view new_text)
{
    const auto old_words = slide_words(old_text);
    const auto new_words = slide_words(new_text);
    // When only one side has words, word_similarity gives 0 because nothing is shared.
    if (old_words.empty() && new_words.empty()) {
        return slide_key(old_text) == slide_key(new_text) ? 1.0 : 0.0;
    }
    return word_similarity(old_words, new_words);
}

} // namespace vormelle::revision
