#pragma once

#include "core/script/split_settings.h"

#include <string>
#include <string_view>
#include <vector>

// Cuts a prepared theatre script into the ordered slide texts of a show, by length in code points and by the
// rhythm of a play: speaker lines and cues stay on slides of their own, short exclamations are not glued to
// their neighbours, tiny leftovers are merged and no slide begins with a weak connector when it can be helped.
namespace vormelle {

// Slide texts, each trimmed and non-empty; a blank text gives none. Any byte string is accepted (ill-formed
// UTF-8 is read as U+FFFD). Time and memory are linear in the text for any settings.
std::vector<std::string> split_subtitles(
    std::string_view text, const SplitSettings& settings = SplitSettings::for_profile(kDefaultSplitProfile));

// "MARIE: text": an upper-case letter, up to 40 name characters, a colon, white space and something more.
bool is_speaker_prefixed(std::string_view text);
// A speaker-prefixed line, or one that begins with a dash and a word.
bool is_dialogue_line(std::string_view text);
// A "#" line, an ellipsis or "///" alone, or a black marker.
bool is_comment_or_cue(std::string_view text);
// "Who?", "Never." and the like: one of the eleven beats, or at most three words ending a sentence.
bool is_dramatic_beat(std::string_view text);

} // namespace vormelle
