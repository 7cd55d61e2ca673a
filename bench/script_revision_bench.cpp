// A revised draft of a 3,000-slide translated show: the new document prepared and split as an import does it,
// aligned to the show, the slides rebuilt and the report written. Before timing, the same revision is checked
// against its truth: every spoken line of the draft carries a tag word of its own ("zq<n>"), kept through
// rewording, so which old slide each new slide really came from is known. The counters say how many unchanged
// slides kept their work, how many reworded ones were marked to review and how many translations landed on a
// slide they do not belong to (the goal: none).
//
// VORMELLE_REVISION_PLAY=<plain-text play> revises that play instead of the generated one.

#include "core/revision/revised_slides.h"
#include "core/revision/revision_report.h"
#include "core/script/script_import.h"
#include "import/extract_subtitles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vormelle;

const char* const kWords[] = { "love", "night", "sword", "crown", "letter", "music", "honour", "madam", "fool",
    "brother", "ship", "storm", "ring", "garden", "heaven", "duke", "sister", "gold", "grief", "wit", "moon", "heart",
    "fortune", "truth", "ghost", "poison", "grave", "king", "queen", "soldier", "wine", "candle", "door", "tears" };
const char* const kSpeakers[] = { "ORSINO", "VIOLA", "OLIVIA", "MALVOLIO", "FESTE", "MARIA", "SEBASTIAN" };

struct Line {
    std::string text;
    bool spoken = false;
};

class Draft {
public:
    explicit Draft(unsigned seed)
        : m_random(seed)
    {
    }

    std::string spoken_line()
    {
        std::string line;
        const int words = 6 + static_cast<int>(m_random() % 9);
        for (int w = 0; w < words; ++w) {
            line += (w ? " " : "") + std::string(kWords[m_random() % std::size(kWords)]);
        }
        return line + " zq" + std::to_string(m_next_tag++) + (m_random() % 3 == 0 ? "?" : ".");
    }

    std::vector<Line> play(std::size_t speeches)
    {
        std::vector<Line> lines;
        for (std::size_t s = 0; s < speeches; ++s) {
            lines.push_back({ kSpeakers[m_random() % std::size(kSpeakers)], false });
            const int spoken = 1 + static_cast<int>(m_random() % 3);
            for (int l = 0; l < spoken; ++l) {
                lines.push_back({ spoken_line(), true });
            }
            lines.push_back({ "", false });
        }
        return lines;
    }

    // A revision touching about 5 % of a 5,000-line play: runs of 1-50 lines cut, lines reworded by a word, two
    // scenes moved, speeches added and speeches re-flowed (two lines joined, so the split engine cuts them anew).
    std::vector<Line> revise(std::vector<Line> lines)
    {
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = m_random() % lines.size();
            const std::size_t length = std::min<std::size_t>(1 + m_random() % 50, lines.size() - at);
            lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + length));
        }
        for (int i = 0; i < 60; ++i) {
            auto& line = lines[spoken_line_at(lines)];
            line.text.replace(0, line.text.find(' '), "indeed");
        }
        for (int i = 0; i < 2; ++i) {
            const std::size_t at = speech_start(lines, m_random() % (lines.size() - 40));
            std::vector<Line> scene(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + 40));
            lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + 40));
            const std::size_t to = speech_start(lines, m_random() % lines.size());
            lines.insert(lines.begin() + static_cast<long>(to), scene.begin(), scene.end());
        }
        for (int i = 0; i < 20; ++i) {
            const std::size_t to = speech_start(lines, m_random() % lines.size());
            const std::vector<Line> speech { { "FABIAN", false }, { spoken_line(), true }, { "", false } };
            lines.insert(lines.begin() + static_cast<long>(to), speech.begin(), speech.end());
        }
        for (int i = 0; i < 20; ++i) {
            const std::size_t at = spoken_line_at(lines);
            if (at + 1 < lines.size() && lines[at + 1].spoken) {
                lines[at].text += " " + lines[at + 1].text;
                lines.erase(lines.begin() + static_cast<long>(at + 1));
            }
        }
        return lines;
    }

private:
    std::size_t spoken_line_at(const std::vector<Line>& lines)
    {
        std::size_t at = m_random() % lines.size();
        while (!lines[at].spoken) {
            at = (at + 1) % lines.size();
        }
        return at;
    }

    // The first line of the speech at or before `at`: just after a blank line.
    static std::size_t speech_start(const std::vector<Line>& lines, std::size_t at)
    {
        while (at > 0 && !lines[at - 1].text.empty()) {
            --at;
        }
        return at;
    }

    std::mt19937 m_random;
    std::size_t m_next_tag = 0;
};

std::string text_of(const std::vector<Line>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line.text + "\n";
    }
    return text;
}

// A real play revised the same way: its lines of more than 30 characters count as spoken and get a tag word.
std::vector<Line> real_play(const char* path, Draft&)
{
    std::ifstream in(path);
    std::vector<Line> lines;
    std::string line;
    std::size_t tag = 0;
    while (std::getline(in, line)) {
        const bool spoken = line.size() > 30;
        lines.push_back({ spoken ? line + " zq" + std::to_string(100000 + tag++) : line, spoken });
    }
    return lines;
}

std::vector<std::string> slides_of(const std::string& document)
{
    const PreparedScript prepared = prepare_theatre_script_text(normalize_import_text(document));
    return smart_split(prepared.text, 40, 2);
}

std::set<std::string> tags_of(const std::string& text)
{
    std::set<std::string> tags;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const auto at = word.find("zq");
        if (at != std::string::npos) {
            std::string tag = "zq";
            for (std::size_t i = at + 2; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) {
                tag += word[i];
            }
            tags.insert(tag);
        }
    }
    return tags;
}

bool share_a_tag(const std::set<std::string>& a, const std::set<std::string>& b)
{
    return std::any_of(a.begin(), a.end(), [&](const std::string& tag) { return b.count(tag) > 0; });
}

struct Revision {
    std::vector<std::string> old_slides;
    std::string new_document;
    std::vector<std::string> new_slides;
};

Revision make_revision()
{
    Draft draft(1218);
    const char* real = std::getenv("VORMELLE_REVISION_PLAY");
    const std::vector<Line> original = real ? real_play(real, draft) : draft.play(1250);
    const std::vector<Line> revised = draft.revise(original);
    Revision revision { slides_of(text_of(original)), text_of(revised), {} };
    revision.new_slides = slides_of(revision.new_document);
    return revision;
}

const Revision& revision()
{
    static const Revision instance = make_revision();
    return instance;
}

// Each old slide's translation names the slide it belongs to, so where it lands can be read off.
SlideRecords translated_show(const std::vector<std::string>& texts)
{
    std::vector<SlideRecord> slides;
    for (const auto& text : texts) {
        SlideRecord slide = new_slide_record(text);
        slide.translation_1 = "T " + slide.text;
        slide.status_1 = TranslationStatus::validated;
        slides.push_back(std::move(slide));
    }
    return SlideRecords(slides);
}

void BM_ReviseShow(benchmark::State& state)
{
    const Revision& r = revision();
    const SlideRecords show = translated_show(r.old_slides);

    // The truth, once.
    const auto alignment = revision::align_slides(r.old_slides, r.new_slides);
    const SlideRecords result = revision::revise_slides(show, r.new_slides, alignment);
    std::map<std::string, std::size_t> new_count;
    std::map<std::string, std::size_t> new_index;
    for (std::size_t n = 0; n < r.new_slides.size(); ++n) {
        ++new_count[r.new_slides[n]];
        new_index[r.new_slides[n]] = n;
    }
    std::map<std::set<std::string>, std::vector<std::size_t>> old_by_tags;
    for (std::size_t o = 0; o < r.old_slides.size(); ++o) {
        old_by_tags[tags_of(r.old_slides[o])].push_back(o);
    }
    std::size_t unchanged = 0, unchanged_kept = 0, reworded = 0, reworded_to_review = 0, reworded_lost = 0, stale = 0,
                wrong = 0, carried = 0;
    for (std::size_t n = 0; n < result.size(); ++n) {
        const auto& slide = result[n];
        if (!slide.translation_1.empty()) {
            ++carried;
            const auto new_tags = tags_of(slide.text);
            const auto old_tags = tags_of(slide.translation_1);
            if (!new_tags.empty() && !old_tags.empty() && !share_a_tag(new_tags, old_tags)) {
                ++wrong;
            }
        }
    }
    for (const auto& old : r.old_slides) {
        if (tags_of(old).empty() || new_count[old] != 1) {
            continue;
        }
        ++unchanged;
        const auto& slide = result[new_index[old]];
        unchanged_kept += slide.translation_1 == "T " + old && slide.status_1 == TranslationStatus::validated;
    }
    for (std::size_t n = 0; n < r.new_slides.size(); ++n) {
        const auto tags = tags_of(r.new_slides[n]);
        const auto found = old_by_tags.find(tags);
        if (tags.empty() || found == old_by_tags.end() || found->second.size() != 1
            || r.old_slides[found->second.front()] == r.new_slides[n]) {
            continue;
        }
        ++reworded;
        reworded_to_review += result[n].status_1 == TranslationStatus::to_review;
        reworded_lost += result[n].translation_1.empty();
        stale += result[n].status_1 == TranslationStatus::validated;
    }

    for (auto _ : state) {
        const auto slides = slides_of(r.new_document);
        const auto aligned = revision::align_slides(r.old_slides, slides);
        const auto revised = revision::revise_slides(show, slides, aligned);
        const auto report = revision::revision_csv(revision::revision_rows(r.old_slides, slides, aligned));
        benchmark::DoNotOptimize(revised.size());
        benchmark::DoNotOptimize(report.size());
    }
    state.counters["old_slides"] = static_cast<double>(r.old_slides.size());
    state.counters["new_slides"] = static_cast<double>(r.new_slides.size());
    state.counters["unchanged_kept_pct"]
        = unchanged ? 100.0 * static_cast<double>(unchanged_kept) / static_cast<double>(unchanged) : 100.0;
    state.counters["reworded"] = static_cast<double>(reworded);
    state.counters["reworded_to_review_pct"]
        = reworded ? 100.0 * static_cast<double>(reworded_to_review) / static_cast<double>(reworded) : 100.0;
    state.counters["reworded_lost"] = static_cast<double>(reworded_lost);
    state.counters["stale_validated"] = static_cast<double>(stale);
    state.counters["carried"] = static_cast<double>(carried);
    state.counters["wrong_translations"] = static_cast<double>(wrong);
}
BENCHMARK(BM_ReviseShow)->Unit(benchmark::kMillisecond);

// The alignment alone, for the share of the update it takes.
void BM_AlignSlides(benchmark::State& state)
{
    const Revision& r = revision();
    for (auto _ : state) {
        benchmark::DoNotOptimize(revision::align_slides(r.old_slides, r.new_slides).new_slides.size());
    }
}
BENCHMARK(BM_AlignSlides)->Unit(benchmark::kMillisecond);

} // namespace
