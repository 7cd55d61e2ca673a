// A full play (about 3,000 lines: speaker, two lines of verse, a stage direction and a blank line per speech)
// through the show controller: import from a document (read, normalise, prepare, split, install the show), a
// preview of another split, and a re-split that carries every slide's work over. The argument multiplies the
// play's length, so the 1x and 10x figures show whether the cost stays linear.

#include "show/show_controller.h"
#include "support/process_scratch.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Paragraph {
    std::string text;
    bool italic = false;
};

std::vector<Paragraph> play(int copies)
{
    std::vector<Paragraph> paragraphs;
    const char* speakers[] = { "ROMEO", "JULIET", "NURSE", "MERCUTIO", "FRIAR LAURENCE" };
    for (int copy = 0; copy < copies; ++copy) {
        for (int speech = 0; speech < 600; ++speech) {
            paragraphs.push_back({ speakers[speech % 5] });
            paragraphs.push_back({ "But soft, what light through yonder window breaks? It is the east, line "
                + std::to_string(speech) });
            paragraphs.push_back({ "Arise, fair sun, and kill the envious moon — déjà vu, ça va" });
            paragraphs.push_back({ "(They embrace; music plays " + std::to_string(speech) + ")", true });
            paragraphs.push_back({ "" });
        }
    }
    return paragraphs;
}

std::string plain_text(const std::vector<Paragraph>& paragraphs)
{
    std::string out;
    for (const Paragraph& paragraph : paragraphs)
        out += paragraph.text + "\n";
    return out;
}

std::string word_document(const std::vector<Paragraph>& paragraphs)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const Paragraph& paragraph : paragraphs) {
        // The play's text holds no markup characters, so it goes in as it stands.
        out += std::string("<w:p><w:r>") + (paragraph.italic ? "<w:rPr><w:i/></w:rPr>" : "")
            + "<w:t xml:space=\"preserve\">" + paragraph.text + "</w:t></w:r></w:p>\n";
    }
    return out + "</w:body></w:document>";
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_word_file(const std::filesystem::path& path, const std::string& document)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    zip_source_t* source = zip_source_buffer(archive, document.data(), document.size(), 0);
    if (source == nullptr || zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE) < 0)
        throw std::runtime_error("cannot add word/document.xml");
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

// The play as plain text and as a Word document, written once per length into a folder that lives as long as
// the program.
class PlayFiles {
public:
    std::filesystem::path file(const std::string& extension, int copies)
    {
        const auto path = m_folder / ("play" + std::to_string(copies) + extension);
        if (std::filesystem::exists(path))
            return path;
        const std::vector<Paragraph> paragraphs = play(copies);
        if (extension == ".txt")
            write_file(path, plain_text(paragraphs));
        else
            write_word_file(path, word_document(paragraphs));
        return path;
    }

private:
    const std::filesystem::path& m_folder = vormelle::testing::process_scratch_folder("bench-import");
};

PlayFiles& files()
{
    static PlayFiles instance;
    return instance;
}

void import_play(benchmark::State& state, const std::string& extension)
{
    const auto path = files().file(extension, static_cast<int>(state.range(0)));
    vormelle::ShowController show;
    for (auto _ : state) {
        show.import_and_extract(path);
        benchmark::DoNotOptimize(show.slide_count());
    }
    state.counters["slides"] = static_cast<double>(show.slide_count());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_ImportPlainText(benchmark::State& state) { import_play(state, ".txt"); }
void BM_ImportWordDocument(benchmark::State& state) { import_play(state, ".docx"); }

void BM_PreviewResplit(benchmark::State& state)
{
    vormelle::ShowController show;
    show.import_and_extract(files().file(".txt", static_cast<int>(state.range(0))));
    const auto narrow = vormelle::SplitSettings::for_profile("balanced", 32, 2);
    std::size_t slides = 0;
    for (auto _ : state) {
        slides = show.preview_resplit(narrow).size();
        benchmark::DoNotOptimize(slides);
    }
    state.counters["slides"] = static_cast<double>(slides);
}

// Every slide carries a translation, a status and a comment into the re-split; the line length alternates so
// each round really cuts the text anew and matches every slide by its text.
void BM_Resplit(benchmark::State& state)
{
    vormelle::ShowController show;
    show.import_and_extract(files().file(".txt", static_cast<int>(state.range(0))));
    for (std::size_t index = 0; index < show.slide_count(); ++index)
        show.show().set_translation(
            static_cast<long long>(index), vormelle::TranslationSlot::primary, "translated line");
    for (std::size_t index = 0; index < show.slide_count(); index += 7)
        show.set_comment(static_cast<long long>(index), "cue");
    int round = 0;
    for (auto _ : state) {
        show.apply_settings(round++ % 2 == 0 ? 36 : 40);
        benchmark::DoNotOptimize(show.slide_count());
    }
    state.counters["slides"] = static_cast<double>(show.slide_count());
}

} // namespace

BENCHMARK(BM_ImportPlainText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportWordDocument)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewResplit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resplit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
