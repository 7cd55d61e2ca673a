// Runs a fuzz entry point over every file of the given folders (or files), then over a few thousand
// pseudo-random mutations of them, so a normal build exercises each parser without libFuzzer.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Each argument is read as a folder, walked recursively, or as a single file. Paths that do not
// exist are skipped.
std::vector<std::string> load_inputs(int argc, char** argv)
{
    std::vector<std::string> inputs;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path path(argv[index]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(path)) {
            files.push_back(path);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            // The whole file is read in binary into one string.
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // With no input at all, one empty input is used. This keeps inputs.size() above zero for the
    // modulo in the mutation loop.
    if (inputs.empty())
        inputs.emplace_back();
    return inputs;
}

void run(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> inputs = load_inputs(argc, argv);
    for (const auto& input : inputs)
        run(input);
    // A fixed seed makes every run replay the same mutations, so a failing input can be
    // reproduced.
    std::mt19937 random(20261215);
    constexpr int mutations = 2000;
    for (int round = 0; round < mutations; ++round) {
        std::string input = inputs[random() % inputs.size()];
        // Each round makes between 1 and 8 edits.
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int edit = 0; edit < edits; ++edit) {
            const auto byte = static_cast<char>(random() % 256);
            // One of three edits is chosen. The byte at a position is overwritten, or a byte is
            // inserted at any of size + 1 positions (so also at the end), or 1 to 16 bytes are
            // erased. The erase stops at the end of the string. Overwrite and erase skip an empty
            // string to avoid a modulo by zero.
            switch (random() % 3) {
            case 0:
                if (!input.empty())
                    input[random() % input.size()] = byte;
                break;
            case 1:
                input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)), byte);
                break;
            default:
                if (!input.empty())
                    input.erase(random() % input.size(), 1 + random() % 16);
                break;
            }
        }
        run(input);
    }
    // The count reported is the number of files read (or 1 for the empty default) plus the fixed
    // number of mutations.
    std::printf("replayed %zu inputs and %d mutations\n", inputs.size(), mutations);
    return 0;
}
