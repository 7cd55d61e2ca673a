/*
 * Groups slides into blocks for batched translation, joins a block into one marker-separated
 * request and cuts the answer back apart. translation_blocks yields runs of consecutive
 * translatable indexes. join_block_request and cut_block_answer are inverse steps around one
 * service call.
 */
#include "translation/translation_blocks.h"

#include "core/slides/slide_model.h"
#include "core/text/ignorable.h"
#include "core/text/text.h"
#include "core/text/unicode_regex.h"

namespace vormelle {

std::vector<std::vector<std::size_t>> translation_blocks(const std::vector<std::string>& slide_texts)
{
    std::vector<std::vector<std::size_t>> blocks;
    std::vector<std::size_t> current;
    // The vector is cleared after the move because a moved-from vector's contents are unspecified.
    const auto close = [&] {
        if (!current.empty())
            blocks.push_back(std::move(current));
        current.clear();
    };
    for (std::size_t index = 0; index < slide_texts.size(); ++index) {
        const std::string trimmed = text::trim(slide_texts[index]);
        if (is_ignorable(trimmed) || is_black_slide(trimmed) || is_comment_slide(trimmed)) {
            close();
            continue;
        }
        current.push_back(index);
        // With a limit of 6, fourteen translatable slides in a row give blocks of 6, 6 and 2.
        if (current.size() >= max_block_slides)
            close();
    }
    close();
    return blocks;
}

std::string join_block_request(const std::vector<std::string>& slide_texts)
{
    std::string request;
    const std::string separator = " " + std::string(split_marker) + " ";
    for (std::size_t position = 0; position < slide_texts.size(); ++position) {
        if (position > 0)
            request += separator;
        std::string piece = text::normalize_newlines(text::trim(slide_texts[position]));
        // Line breaks become blanks, so the marker is the only boundary left in the request.
        for (char& byte : piece) {
            if (byte == '\n')
                byte = ' ';
        }
        request += piece;
    }
    return request;
}

std::vector<std::string> cut_block_answer(std::string_view answer)
{
    // Compiled once; the blanks join_block_request put around each marker are eaten, so the parts
    // come back without them.
    static const UnicodeRegex marker("\\s*" + std::string("###__SPLIT__###") + "\\s*");
    return marker.split(answer);
}

} // namespace vormelle
