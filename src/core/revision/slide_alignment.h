#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vormelle::revision {

// Where a slide of a revised script came from in the current show.
enum class SlideFate {
    kept, // the same text (up to case and spacing) in the same order
    moved, // the same text, taken from another place in the show
    changed, // the old slide reworded (a word or a sign): its translations stay, to be reviewed
    split, // one old slide became this one and the next (or the previous)
    merged, // two old slides became this one
    added, // nothing in the show matches it
};

struct NewSlideSource {
    SlideFate fate = SlideFate::added;
    // The old slides it came from: none when added, two when merged, else one.
    std::vector<std::size_t> old_slides;
    // How alike the old and new texts are (text_similarity); 1 when kept or moved, 0 when added.
    double similarity = 0.0;
};

struct SlideAlignment {
    // One per slide of the revised script, in its order.
    std::vector<NewSlideSource> new_slides;
    // The old slides no new slide came from, ascending.
    std::vector<std::size_t> removed_slides;

    std::size_t count(SlideFate fate) const;
};

// Aligns the slides of a revised script to the current ones. The slides both share in order (by slide_key) come from
// a difference of the two sequences; a run the revision inserted that repeats a run it deleted elsewhere is a move;
// what is left between two shared slides is paired by similarity, one to one, one to two (a speech cut once more) or
// two to one, in order, each pair at least changed_slide_similarity alike. A repeated short line ("Yes.") moves only
// with the block around it, so a reply is never taken from another scene.
SlideAlignment align_slides(const std::vector<std::string>& old_texts, const std::vector<std::string>& new_texts);

} // namespace vormelle::revision
