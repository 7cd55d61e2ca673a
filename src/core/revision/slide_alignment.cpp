/*
 * Builds a SlideAlignment in three passes over two Side descriptions whose slides carry shared
 * numeric ids, so equal keys compare as equal numbers. The longest common subsequence of the ids
 * marks slides kept. Ids found once among the free deleted slides and once among the free inserted
 * ones then seed moves, which grow outward over neighbouring slides. Last, each stretch of free
 * slides between two consecutive kept slides is paired by a dynamic-programming table scoring
 * one-to-one, one-to-two and two-to-one matches. The partner arrays are the shared state: each
 * pass touches only slides still marked kNone, so the order of passes decides which pass claims a
 * slide, and a slide no pass links stays added (new) or is listed as removed (old).
 */
#include "core/revision/slide_alignment.h"

#include "core/revision/sequence_diff.h"
#include "core/revision/text_similarity.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace vormelle::revision {

// Removed slides are not new slides, so no fate counts them here; they are only in removed_slides.
std::size_t SlideAlignment::count(SlideFate fate) const
{
    return static_cast<std::size_t>(
        std::count_if(new_slides.begin(), new_slides.end(), [fate](const auto& slide) { return slide.fate == fate; }));
}

namespace {

    // Marks a slide that no pass has linked yet; no real slide index reaches this value.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // A line this short says too little to be recognised alone in another place: it moves only beside a longer
    // one that did.
    constexpr std::size_t kFewestWordsToMoveAlone = 3;

    // A gap between two shared slides is paired by a table of old x new cells; a larger gap (a rewritten act) is
    // cut into pieces of about this many slides a side, each paired on its own, so the work stays bounded.
    constexpr std::size_t kLargestPairedRun = 160;

    // The four vectors run in parallel, one entry per slide of one script.
    struct Side {
        std::vector<std::string> keys;
        std::vector<std::vector<std::string>> words;
        std::vector<std::uint32_t> ids;
        // The new slide an old one went to (or, for the new side, the old slide it came from); kNone when free.
        std::vector<std::size_t> partner;
    };

    // The map is shared by both calls, so the same key gets the same id in old and new. A key not
    // seen before gets the map's size before insertion, giving ids 0, 1, 2 in order of first
    // appearance.
    Side describe(const std::vector<std::string>& texts, std::unordered_map<std::string, std::uint32_t>& interned)
    {
        Side side;
        side.keys.reserve(texts.size());
        for (const auto& text : texts) {
            side.keys.push_back(slide_key(text));
            side.words.push_back(slide_words(text));
            const auto [entry, added]
                = interned.try_emplace(side.keys.back(), static_cast<std::uint32_t>(interned.size()));
            side.ids.push_back(entry->second);
        }
        side.partner.assign(texts.size(), kNone);
        return side;
    }

    class Aligner {
    public:
        Aligner(const std::vector<std::string>& old_texts, const std::vector<std::string>& new_texts)
        {
            std::unordered_map<std::string, std::uint32_t> interned;
            m_old = describe(old_texts, interned);
            m_new = describe(new_texts, interned);
            // Every new slide starts as a default NewSlideSource, which is added with no old
            // slides and similarity 0, until some pass links it.
            m_result.new_slides.resize(new_texts.size());
        }

        SlideAlignment run()
        {
            // Moves see only the slides this difference leaves free, and the gap pairing uses
            // these kept slides as its fences and skips anything a move claimed, so the passes
            // must run in this order.
            for (const auto& [o, n] : longest_common_subsequence(m_old.ids, m_new.ids)) {
                link(SlideFate::kept, { o }, n, 1.0);
            }
            find_moves();
            pair_gaps();
            // Old slides still free after every pass are removed; the upward loop lists them in
            // ascending order.
            for (std::size_t o = 0; o < m_old.partner.size(); ++o) {
                if (m_old.partner[o] == kNone) {
                    m_result.removed_slides.push_back(o);
                }
            }
            return std::move(m_result);
        }

    private:
        void link(SlideFate fate, std::vector<std::size_t> old_slides, std::size_t n, double similarity)
        {
            // Every old slide points at n, but n points back only at the first old slide. A split
            // links one old slide twice, so its partner ends up as the new slide linked second.
            for (const auto o : old_slides) {
                m_old.partner[o] = n;
            }
            m_new.partner[n] = old_slides.front();
            m_result.new_slides[n] = NewSlideSource { fate, std::move(old_slides), similarity };
        }

        bool free_pair(std::size_t o, std::size_t n) const
        {
            // Checked again for each seed, because an earlier seed's extension may already have
            // claimed either slide.
            return o < m_old.ids.size() && n < m_new.ids.size() && m_old.partner[o] == kNone
                && m_new.partner[n] == kNone && m_old.ids[o] == m_new.ids[n];
        }

        // A deleted slide whose text the revision inserted elsewhere, once on each side, is a move; the slides
        // around a move that repeat the slides around its old place moved with it.
        void find_moves()
        {
            // Each map holds, per id, how many free slides carry it and the index of the last one;
            // when the count is 1, that index is the only one.
            std::unordered_map<std::uint32_t, std::pair<std::size_t, std::size_t>> deleted; // id -> (count, last)
            std::unordered_map<std::uint32_t, std::pair<std::size_t, std::size_t>> inserted;
            for (std::size_t o = 0; o < m_old.ids.size(); ++o) {
                if (m_old.partner[o] == kNone) {
                    auto& entry = deleted[m_old.ids[o]];
                    entry = { entry.first + 1, o };
                }
            }
            for (std::size_t n = 0; n < m_new.ids.size(); ++n) {
                if (m_new.partner[n] == kNone) {
                    auto& entry = inserted[m_new.ids[n]];
                    entry = { entry.first + 1, n };
                }
            }
            std::vector<std::pair<std::size_t, std::size_t>> seeds;
            // A seed needs its text exactly once among the free old slides, exactly once among the
            // free new ones, and at least three words. A deleted and reinserted "Yes." is never a
            // seed and can only be carried along by extend_move.
            for (const auto& [id, insert] : inserted) {
                const auto found = deleted.find(id);
                if (insert.first == 1 && found != deleted.end() && found->second.first == 1
                    && m_new.words[insert.second].size() >= kFewestWordsToMoveAlone) {
                    seeds.emplace_back(found->second.second, insert.second);
                }
            }
            // Sorting by old position fixes the order in which seeds are tried, which
            // unordered_map iteration does not, so overlapping extensions resolve the same way on
            // every run.
            std::sort(seeds.begin(), seeds.end());
            for (const auto& [o, n] : seeds) {
                if (!free_pair(o, n)) {
                    continue;
                }
                link(SlideFate::moved, { o }, n, 1.0);
                // Grows backwards first; the o >= step and n >= step checks stop the unsigned
                // indices from wrapping below zero. Growing forwards needs no such check because
                // extend_move rejects indices past the end.
                for (std::size_t step = 1; o >= step && n >= step && extend_move(o - step, n - step); ++step) { }
                for (std::size_t step = 1; extend_move(o + step, n + step); ++step) { }
            }
        }

        // A moved block goes on over the slides that stand beside it in both places: the same text moved with it,
        // a reworded one changed on the way.
        bool extend_move(std::size_t o, std::size_t n)
        {
            // Growth stops at either script's edge or at a slide some pass has already linked.
            if (o >= m_old.ids.size() || n >= m_new.ids.size() || m_old.partner[o] != kNone
                || m_new.partner[n] != kNone) {
                return false;
            }
            if (m_old.ids[o] == m_new.ids[n]) {
                link(SlideFate::moved, { o }, n, 1.0);
                return true;
            }
            double similarity = 0.0;
            // A neighbour that is neither identical nor at least changed_slide_similarity alike
            // ends the block.
            if (pair_score(m_old.words[o], m_new.words[n], similarity) < 0) {
                return false;
            }
            link(SlideFate::changed, { o }, n, similarity);
            return true;
        }

        // The free slides between two kept ones, on each side, are paired in order by similarity.
        void pair_gaps()
        {
            std::vector<std::size_t> old_run;
            std::vector<std::size_t> new_run;
            std::size_t o = 0;
            // The loop runs one step past the last new slide, so the stretch after the final kept
            // slide is paired too.
            for (std::size_t n = 0; n <= m_new.ids.size(); ++n) {
                const bool kept = n < m_new.ids.size() && m_result.new_slides[n].fate == SlideFate::kept;
                // A new slide already claimed by a move is skipped without closing the stretch;
                // only free ones join new_run.
                if (n < m_new.ids.size() && !kept) {
                    if (m_new.partner[n] == kNone) {
                        new_run.push_back(n);
                    }
                    continue;
                }
                // Kept pairs come from an ascending subsequence, so old_end only grows. For
                // example, with kept old partners 2 and then 7, o becomes 3 after the first, and
                // the free old slides 3 to 6 pair with the free new slides between the two. At the
                // end, the remaining old slides form the last stretch.
                const std::size_t old_end = kept ? m_new.partner[n] : m_old.ids.size();
                for (; o < old_end; ++o) {
                    if (m_old.partner[o] == kNone) {
                        old_run.push_back(o);
                    }
                }
                o = old_end + 1;
                pair_run(old_run, new_run);
                old_run.clear();
                new_run.clear();
            }
        }

        void pair_run(const std::vector<std::size_t>& old_run, const std::vector<std::size_t>& new_run)
        {
            if (old_run.empty() || new_run.empty()) {
                return;
            }
            // Both runs are cut into the same number of proportional pieces. With 400 old and 100
            // new free slides, pieces = 400 / 160 = 2, so old 0-199 pair only with new 0-49, and
            // old 200-399 with new 50-99. Integer division lets a single piece reach 319 slides a
            // side, and no pair crosses a cut.
            const std::size_t pieces
                = std::max<std::size_t>(1, std::max(old_run.size(), new_run.size()) / kLargestPairedRun);
            for (std::size_t piece = 0; piece < pieces; ++piece) {
                const auto cut = [&](const std::vector<std::size_t>& run, std::size_t at) {
                    return run.begin() + static_cast<long>(run.size() * at / pieces);
                };
                pair_piece(
                    { cut(old_run, piece), cut(old_run, piece + 1) }, { cut(new_run, piece), cut(new_run, piece + 1) });
            }
        }

        static std::vector<std::string> joined(
            const std::vector<std::string>& first, const std::vector<std::string>& second)
        {
            std::vector<std::string> words = first;
            words.insert(words.end(), second.begin(), second.end());
            return words;
        }

        // The words two texts share in order when they are alike enough to be one slide revised; a negative
        // number when they are not.
        static double pair_score(
            const std::vector<std::string>& a, const std::vector<std::string>& b, double& similarity)
        {
            // Similarity times half the total word count equals the number of shared words, so the
            // score is that count plus 0.001. For example, 4 and 4 words sharing 3 give 0.75 and a
            // score of 3.001. A wordless side is rejected here, even though word_similarity rates
            // two empty lists 1.
            similarity = word_similarity(a, b);
            if (a.empty() || b.empty() || similarity < changed_slide_similarity) {
                return -1.0;
            }
            // Words shared, and a little for the pair itself, so a pair of wordless look-alikes still beats none.
            return similarity * static_cast<double>(a.size() + b.size()) / 2.0 + 1e-3;
        }

        // Records how the table reached a cell, read back when tracing the best pairing.
        enum class Step : std::uint8_t { none, skip_old, skip_new, one_to_one, one_to_two, two_to_one };

        void pair_piece(const std::vector<std::size_t>& olds, const std::vector<std::size_t>& news)
        {
            // best[a, b] is the highest total score for pairing the first a olds with the first b
            // news in order, and step records how that cell was reached. The table makes about p
            // times q pair_score calls per kind of pair, which is why pieces are kept bounded.
            const std::size_t p = olds.size();
            const std::size_t q = news.size();
            if (p == 0 || q == 0) {
                return;
            }
            const std::size_t width = q + 1;
            std::vector<double> best((p + 1) * width, 0.0);
            std::vector<Step> step((p + 1) * width, Step::none);
            const auto cell = [width](std::size_t a, std::size_t b) { return a * width + b; };
            const auto& ow = m_old.words;
            const auto& nw = m_new.words;
            for (std::size_t a = 0; a <= p; ++a) {
                for (std::size_t b = 0; b <= q; ++b) {
                    if (a == 0 && b == 0) {
                        continue;
                    }
                    // Starting at -1 with a strict comparison means any offer beats nothing. Skips
                    // carry totals of 0 or more, so every cell but the origin gets a step. On a
                    // tie the earlier offer stays, so skip_old wins over skip_new.
                    double score = -1.0;
                    Step chosen = Step::none;
                    const auto offer = [&](double value, Step kind) {
                        if (value > score) {
                            score = value;
                            chosen = kind;
                        }
                    };
                    if (a > 0) {
                        offer(best[cell(a - 1, b)], Step::skip_old);
                    }
                    if (b > 0) {
                        offer(best[cell(a, b - 1)], Step::skip_new);
                    }
                    double similarity = 0.0;
                    if (a > 0 && b > 0) {
                        const double gain = pair_score(ow[olds[a - 1]], nw[news[b - 1]], similarity);
                        if (gain > 0) {
                            offer(best[cell(a - 1, b - 1)] + gain, Step::one_to_one);
                        }
                    }
                    if (a > 0 && b > 1) {
                        const double gain
                            = pair_score(ow[olds[a - 1]], joined(nw[news[b - 2]], nw[news[b - 1]]), similarity);
                        if (gain > 0) {
                            offer(best[cell(a - 1, b - 2)] + gain, Step::one_to_two);
                        }
                    }
                    if (a > 1 && b > 0) {
                        const double gain
                            = pair_score(joined(ow[olds[a - 2]], ow[olds[a - 1]]), nw[news[b - 1]], similarity);
                        if (gain > 0) {
                            offer(best[cell(a - 2, b - 1)] + gain, Step::two_to_one);
                        }
                    }
                    best[cell(a, b)] = score;
                    step[cell(a, b)] = chosen;
                }
            }
            // The trace starts at the full corner, so pairs are linked from the last to the first.
            std::size_t a = p;
            std::size_t b = q;
            while (a > 0 || b > 0) {
                double similarity = 0.0;
                switch (step[cell(a, b)]) {
                case Step::skip_old:
                    --a;
                    break;
                case Step::skip_new:
                    --b;
                    break;
                case Step::one_to_one: {
                    const std::size_t o = olds[a - 1];
                    const std::size_t n = news[b - 1];
                    // The table keeps scores, not similarities, so the similarity is computed
                    // again here; a pair with identical ids is reported as kept with 1.0.
                    similarity = text_similarity_of(o, n);
                    const SlideFate fate = m_old.ids[o] == m_new.ids[n] ? SlideFate::kept : SlideFate::changed;
                    link(fate, { o }, n, fate == SlideFate::kept ? 1.0 : similarity);
                    --a;
                    --b;
                    break;
                }
                case Step::one_to_two:
                    // Called only to refill similarity: both new slides get the old slide and its
                    // similarity to their joined words.
                    pair_score(ow[olds[a - 1]], joined(nw[news[b - 2]], nw[news[b - 1]]), similarity);
                    link(SlideFate::split, { olds[a - 1] }, news[b - 2], similarity);
                    link(SlideFate::split, { olds[a - 1] }, news[b - 1], similarity);
                    --a;
                    b -= 2;
                    break;
                case Step::two_to_one:
                    pair_score(joined(ow[olds[a - 2]], ow[olds[a - 1]]), nw[news[b - 1]], similarity);
                    // Both old slides point at this new slide, whose own partner becomes the first
                    // of the two.
                    link(SlideFate::merged, { olds[a - 2], olds[a - 1] }, news[b - 1], similarity);
                    a -= 2;
                    --b;
                    break;
                case Step::none:
                    return; // unreachable: every cell but the origin has a step
                }
            }
        }

        double text_similarity_of(std::size_t o, std::size_t n) const
        {
            return word_similarity(m_old.words[o], m_new.words[n]);
        }

        Side m_old;
        Side m_new;
        SlideAlignment m_result;
    };

} // namespace

SlideAlignment align_slides(const std::vector<std::string>& old_texts, const std::vector<std::string>& new_texts)
{
    return Aligner(old_texts, new_texts).run();
}

} // namespace vormelle::revision
