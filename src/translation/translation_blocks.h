#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// Slides travel to the service in blocks, one request per block, the slides separated by this marker; an answer
// that does not come back with one part per slide is translated again slide by slide.
inline constexpr std::string_view split_marker = "###__SPLIT__###";
inline constexpr std::size_t max_block_slides = 6;

// The runs of translatable slides, cut after max_block_slides slides. An ignorable text, a black slide or a cue
// (comment, stage direction, sound) ends the run in progress and belongs to no block. Indexes ascend.
std::vector<std::vector<std::size_t>> translation_blocks(const std::vector<std::string>& slide_texts);

// The request of one block: each slide trimmed, its line breaks as blanks, joined by " ###__SPLIT__### ".
std::string join_block_request(const std::vector<std::string>& slide_texts);

// The parts of a block's answer: cut at every marker together with the blanks around it.
std::vector<std::string> cut_block_answer(std::string_view answer);

} // namespace vormelle
