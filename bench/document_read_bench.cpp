// Reading a full-length play (about 3,000 lines: speakers, speeches, italic stage directions, bold cues) from each
// document format, through read_text_document as the import does. The argument multiplies the play's length, so
// the 1x and 10x figures show whether the cost stays linear.

#include "import/document_import.h"
#include "support/process_scratch.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The three run styles that each writer below turns into its own markup: ODF style names "I" and
// "B", Word run properties, RTF groups and HTML em or strong; the plain text writer drops the
// style.
enum class Style { plain, italic, bold };

struct Paragraph {
    std::string text;
    Style style = Style::plain;
};

// 3,000 lines per copy: 600 speeches of a speaker line, two lines of verse and a stage direction, and a blank
// paragraph between speeches.
std::vector<Paragraph> play(int copies)
{
    std::vector<Paragraph> paragraphs;
    const char* speakers[] = { "ROMEO", "JULIET", "NURSE", "MERCUTIO", "FRIAR LAURENCE" };
    for (int copy = 0; copy < copies; ++copy) {
        for (int speech = 0; speech < 600; ++speech) {
            // Speakers cycle every five speeches, so speech 7 gets speakers[2], "NURSE"; speech
            // numbers restart at 0 in each copy, and 10 copies give 30,000 paragraphs.
            paragraphs.push_back({ speakers[speech % 5], Style::bold });
            paragraphs.push_back(
                { "But soft, what light through yonder window breaks? It is the east, line " + std::to_string(speech),
                    Style::plain });
            paragraphs.push_back({ "Arise, fair sun, and kill the envious moon — déjà vu, ça va", Style::plain });
            paragraphs.push_back({ "(They embrace; music plays " + std::to_string(speech) + ")", Style::italic });
            // The empty paragraph still becomes a paragraph element in every markup format and an
            // empty line in plain text.
            paragraphs.push_back({ "", Style::plain });
        }
    }
    return paragraphs;
}

// Only '<' and '&' are replaced, because the text goes only into element content, where '>' and
// quotes may stand as they are.
std::string escape_xml(const std::string& text)
{
    std::string out;
    for (const char character : text) {
        if (character == '<')
            out += "&lt;";
        else if (character == '&')
            out += "&amp;";
        else
            out += character;
    }
    return out;
}

std::string plain_text(const std::vector<Paragraph>& paragraphs)
{
    std::string out;
    // Blank paragraphs end with a newline too, so each speech is followed by an empty line.
    for (const Paragraph& paragraph : paragraphs)
        out += paragraph.text + "\n";
    return out;
}

std::string open_document_body(const std::vector<Paragraph>& paragraphs)
{
    std::string out;
    for (const Paragraph& paragraph : paragraphs) {
        // The names "I" and "B" must match the automatic styles declared in kOdfStyles, or the
        // reader finds no italic or bold properties for them.
        const char* style = paragraph.style == Style::italic ? "I" : paragraph.style == Style::bold ? "B" : "Standard";
        out += std::string("<text:p text:style-name=\"") + style + "\">" + escape_xml(paragraph.text) + "</text:p>\n";
    }
    return out;
}

// Namespace declarations shared by the zipped and the flat OpenDocument variants.
const std::string kOdfNamespaces = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                   "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                   "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";
const std::string kOdfStyles
    = "<office:automatic-styles><style:style style:name=\"I\"><style:text-properties fo:font-style=\"italic\"/>"
      "</style:style><style:style style:name=\"B\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "</office:automatic-styles>";

// Becomes content.xml inside the .odt zip; its root is office:document-content.
std::string open_document_content(const std::vector<Paragraph>& paragraphs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOdfNamespaces + ">" + kOdfStyles
        + "<office:body><office:text>" + open_document_body(paragraphs)
        + "</office:text></office:body></office:document-content>";
}

// The same body as a single uncompressed XML file, with office:document as its root instead of a
// zip member.
std::string flat_open_document(const std::vector<Paragraph>& paragraphs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document " + kOdfNamespaces + ">" + kOdfStyles
        + "<office:body><office:text>" + open_document_body(paragraphs)
        + "</office:text></office:body></office:document>";
}

std::string word_document(const std::vector<Paragraph>& paragraphs)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const Paragraph& paragraph : paragraphs) {
        const char* properties = paragraph.style == Style::italic ? "<w:rPr><w:i/></w:rPr>"
            : paragraph.style == Style::bold                      ? "<w:rPr><w:b/></w:rPr>"
                                                                  : "";
        // xml:space="preserve" keeps the text's spaces as written, and an empty paragraph gives an
        // empty w:t.
        out += std::string("<w:p><w:r>") + properties + "<w:t xml:space=\"preserve\">" + escape_xml(paragraph.text)
            + "</w:t></w:r></w:p>\n";
    }
    return out + "</w:body></w:document>";
}

std::string rtf(const std::vector<Paragraph>& paragraphs)
{
    std::string out
        = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;}\n";
    for (const Paragraph& paragraph : paragraphs) {
        // Non-ASCII characters as Unicode escapes with a fallback, as word processors write them.
        std::string escaped;
        // The index is advanced by hand because a non-ASCII character spans several bytes.
        for (std::size_t index = 0; index < paragraph.text.size();) {
            const auto byte = static_cast<unsigned char>(paragraph.text[index]);
            if (byte < 0x80) {
                escaped += paragraph.text[index++];
                continue;
            }
            // A lead byte of 0xE0 or above starts a three-byte sequence, anything else from 0x80
            // up is taken as two bytes; the play's text holds no longer sequences. Trace: the em
            // dash E2 80 94 gives 2, then (2<<6)|0 = 128, then (128<<6)|0x14 = 8212.
            const int length = byte >= 0xE0 ? 3 : 2;
            char32_t code = byte & (length == 3 ? 0x0F : 0x1F);
            for (int extra = 1; extra < length; ++extra)
                code = (code << 6) | (static_cast<unsigned char>(paragraph.text[index + extra]) & 0x3F);
            index += length;
            escaped += "\\u" + std::to_string(code) + "?";
        }
        // Plain paragraphs still open a bare group, so the closing brace always balances.
        const char* open = paragraph.style == Style::italic ? "{\\i " : paragraph.style == Style::bold ? "{\\b " : "{";
        out += std::string("\\pard\\plain ") + open + escaped + "}\\par\n";
    }
    return out + "}";
}

std::string html(const std::vector<Paragraph>& paragraphs)
{
    // The charset meta lets the reader decode the UTF-8 text correctly.
    std::string out = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Play</title></head><body>\n";
    for (const Paragraph& paragraph : paragraphs) {
        const std::string text = escape_xml(paragraph.text);
        if (paragraph.style == Style::italic)
            out += "<p><em>" + text + "</em></p>\n";
        else if (paragraph.style == Style::bold)
            out += "<p><strong>" + text + "</strong></p>\n";
        else
            out += "<p>" + text + "</p>\n";
    }
    return out + "</body></html>\n";
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each member's buffer is handed to libzip without being copied and is only read during zip_close,
// so the caller's strings must stay alive until this function returns; ZIP_TRUNCATE replaces any
// existing archive.
void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : members) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("cannot add " + name);
    }
    // zip_close is the step that actually writes the archive to disk, so write failures surface
    // here.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

// The play in every format, written once per length into a folder that lives as long as the program.
class PlayFiles {
public:
    // The file is named by its length and extension, so the first call for a pair builds and
    // writes it, and later calls, including later repetitions, return it untouched; building is
    // therefore never timed. Any extension not listed below is written as HTML.
    std::filesystem::path file(const std::string& extension, int copies)
    {
        const auto path = m_folder / ("play" + std::to_string(copies) + extension);
        if (std::filesystem::exists(path))
            return path;
        const std::vector<Paragraph> paragraphs = play(copies);
        if (extension == ".txt")
            write_file(path, plain_text(paragraphs));
        else if (extension == ".odt")
            write_zip(path, { { "content.xml", open_document_content(paragraphs) } });
        else if (extension == ".fodt")
            write_file(path, flat_open_document(paragraphs));
        else if (extension == ".docx")
            write_zip(path, { { "word/document.xml", word_document(paragraphs) } });
        else if (extension == ".rtf")
            write_file(path, rtf(paragraphs));
        else
            write_file(path, html(paragraphs));
        return path;
    }

private:
    // Held by reference, so whatever process_scratch_folder returns must outlive this static
    // object.
    const std::filesystem::path& m_folder = vormelle::testing::process_scratch_folder("bench-read");
};

// A function-local static, so every benchmark below shares one folder and its files, created on
// first use.
PlayFiles& play_files()
{
    static PlayFiles files;
    return files;
}

void read_play(benchmark::State& state, const std::string& extension)
{
    // The file is created before the timed loop, so only reading is measured.
    const auto path = play_files().file(extension, static_cast<int>(state.range(0)));
    const auto file_size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t text_size = 0;
    // Each iteration reads and converts the whole file from disk; text_size keeps the last result
    // for the counter.
    for (auto _ : state) {
        const std::string text = vormelle::read_text_document(path);
        text_size = text.size();
        // Keeps the read from being optimised away as unused.
        benchmark::DoNotOptimize(text.data());
    }
    // Throughput is counted in bytes of the file on disk, not of the extracted text, so formats
    // with heavier markup show a higher rate for the same play.
    state.SetBytesProcessed(state.iterations() * file_size);
    state.counters["file_kB"] = static_cast<double>(file_size) / 1000.0;
    state.counters["text_kB"] = static_cast<double>(text_size) / 1000.0;
}

// The play once and ten times over. A single run of the long play varies by half from one run to the next on a
// shared machine (its memory comes fresh from the system each time), so the figure is the median of five.
void once_and_ten_times(benchmark::internal::Benchmark* benchmark)
{
    // With ReportAggregatesOnly, only the aggregate rows (the median among them) are printed, not
    // each of the five runs.
    benchmark->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

// Each capture passes the extension as read_play's second argument; with the two arguments the
// runs show as read_play/txt/1 and read_play/txt/10.
BENCHMARK_CAPTURE(read_play, txt, ".txt")->Apply(once_and_ten_times);
BENCHMARK_CAPTURE(read_play, odt, ".odt")->Apply(once_and_ten_times);
BENCHMARK_CAPTURE(read_play, fodt, ".fodt")->Apply(once_and_ten_times);
BENCHMARK_CAPTURE(read_play, docx, ".docx")->Apply(once_and_ten_times);
BENCHMARK_CAPTURE(read_play, rtf, ".rtf")->Apply(once_and_ten_times);
BENCHMARK_CAPTURE(read_play, html, ".html")->Apply(once_and_ten_times);
