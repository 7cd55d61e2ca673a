/*
 * Encodes a string as a byte-mode QR symbol of versions 1 to 6 and writes it as a PNG.
 * `make_qr_matrix` picks the smallest version whose capacity holds the text, turns the text into
 * data codewords and adds Reed–Solomon correction to each block. It then interleaves the blocks,
 * draws the fixed patterns, lays the bits along the zigzag and tries all eight masks, keeping the
 * one with the lowest penalty. `Symbol` records, for each module, whether it belongs to a fixed
 * pattern, so that data placement and masking skip it. `write_qr_png` scales the chosen matrix
 * into pixels inside a light border and saves the file atomically.
 */
#include "core/qr/qr_code.h"

#include "core/app/atomic_file.h"
#include "core/qr/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vormelle {

namespace {

    // A version's data capacity is `blocks` × `data_per_block` codewords. `alignment_last` is the
    // second coordinate used for alignment centres, the first being 6.
    struct VersionInfo {
        int blocks;
        int data_per_block;
        int ec_per_block;
        int alignment_last; // 0 when the version has no alignment pattern
    };

    // Level L block structure of versions 1 to 6.
    constexpr std::array<VersionInfo, 6> kVersions { {
        { 1, 19, 7, 0 },
        { 1, 34, 10, 18 },
        { 1, 55, 15, 22 },
        { 1, 80, 20, 26 },
        { 1, 108, 26, 30 },
        { 2, 68, 18, 34 },
    } };

    // This is thrown when the text does not fit version 6.
    constexpr const char* kTooLong = "QR link is too long. Use a shorter public URL.";

    using Codewords = std::vector<std::uint8_t>;
    using Grid = std::vector<std::vector<bool>>;

    std::uint8_t gf_multiply(std::uint8_t left, std::uint8_t right)
    {
        // Multiplication in GF(256) by shift and add: each step doubles the product and reduces it
        // by 0x11D when bit 8 overflows, then adds `left` if that bit of `right` is set. For
        // example, 0x80 × 2 gives 0x100 ^ 0x11D = 0x1D.
        int product = 0;
        for (int bit = 7; bit >= 0; --bit) {
            product = (product << 1) ^ ((product >> 7) * 0x11D);
            product ^= ((right >> bit) & 1) * left;
        }
        return static_cast<std::uint8_t>(product);
    }

    // Coefficients of the product of (x - 2^i) for i in [0, degree), highest power first, leading 1 omitted.
    Codewords generator_polynomial(int degree)
    {
        // The product starts as the constant 1, and each step multiplies it in place by (x -
        // root), where subtraction is XOR. For degree 1 the result is {1}, which stands for x + 1.
        Codewords result(static_cast<std::size_t>(degree), 0);
        result.back() = 1;
        std::uint8_t root = 1;
        for (int step = 0; step < degree; ++step) {
            for (std::size_t index = 0; index < result.size(); ++index) {
                result[index] = gf_multiply(result[index], root);
                if (index + 1 < result.size())
                    result[index] ^= result[index + 1];
            }
            // The roots run 1, 2, 4, 8 and onward in the field.
            root = gf_multiply(root, 0x02);
        }
        return result;
    }

    Codewords reed_solomon_remainder(const Codewords& data, const Codewords& generator)
    {
        // This is polynomial long division. Each data byte shifts the remainder left by one
        // coefficient, so the result always has as many bytes as the generator.
        Codewords remainder(generator.size(), 0);
        for (const std::uint8_t codeword : data) {
            const std::uint8_t factor = codeword ^ remainder.front();
            remainder.erase(remainder.begin());
            remainder.push_back(0);
            for (std::size_t index = 0; index < remainder.size(); ++index)
                remainder[index] ^= gf_multiply(generator[index], factor);
        }
        return remainder;
    }

    Codewords data_codewords(std::string_view bytes, int capacity)
    {
        // The bits are collected most significant first, then packed into bytes below.
        std::vector<bool> bits;
        auto append = [&bits](unsigned value, int count) {
            for (int bit = count - 1; bit >= 0; --bit)
                bits.push_back(((value >> bit) & 1U) != 0);
        };
        // A four-bit mode indicator is followed by an eight-bit length. Version 6 holds at most
        // 134 bytes, because 12 + 8 × 134 = 1084 ≤ 1088, so that length always fits.
        append(0b0100, 4);
        append(static_cast<unsigned>(bytes.size()), 8);
        for (const char byte : bytes)
            append(static_cast<unsigned char>(byte), 8);
        const std::size_t capacity_bits = static_cast<std::size_t>(capacity) * 8;
        // The terminator is up to four zero bits, or fewer when less room is left. The version
        // check keeps the remaining room from being negative.
        append(0, static_cast<int>(std::min<std::size_t>(4, capacity_bits - bits.size())));
        // This zero-fills to a byte boundary. For "ab", 4 + 8 + 16 + 4 = 32 bits, so nothing is
        // added.
        append(0, static_cast<int>((8 - bits.size() % 8) % 8));
        Codewords codewords;
        for (std::size_t index = 0; index < bits.size(); index += 8) {
            std::uint8_t value = 0;
            for (std::size_t bit = 0; bit < 8; ++bit)
                value = static_cast<std::uint8_t>((value << 1) | (bits[index + bit] ? 1 : 0));
            codewords.push_back(value);
        }
        // The pad byte alternates between 236 and 17, because XOR with 236^17 swaps them.
        for (std::uint8_t pad = 236; codewords.size() < static_cast<std::size_t>(capacity); pad ^= 236 ^ 17)
            codewords.push_back(pad);
        return codewords;
    }

    Codewords interleaved_with_correction(const Codewords& data, const VersionInfo& info)
    {
        // All blocks of a version have the same size, so one generator serves them all.
        const Codewords generator = generator_polynomial(info.ec_per_block);
        std::vector<Codewords> data_blocks, ec_blocks;
        for (int block = 0; block < info.blocks; ++block) {
            // The data is cut into consecutive blocks of `data_per_block` codewords each.
            const auto start = data.begin() + static_cast<long>(block) * info.data_per_block;
            data_blocks.emplace_back(start, start + info.data_per_block);
            ec_blocks.push_back(reed_solomon_remainder(data_blocks.back(), generator));
        }
        Codewords result;
        // The first codeword of every block comes first, then every block's second, and so on. For
        // version 6 this is D1[0], D2[0], D1[1] through 68 pairs, then 18 pairs of correction
        // bytes, 172 codewords in all.
        for (int index = 0; index < info.data_per_block; ++index)
            for (const auto& block : data_blocks)
                result.push_back(block[static_cast<std::size_t>(index)]);
        for (int index = 0; index < info.ec_per_block; ++index)
            for (const auto& block : ec_blocks)
                result.push_back(block[static_cast<std::size_t>(index)]);
        return result;
    }

    class Symbol {
    public:
        // `m_function` is copied from the all-light `m_dark` grid, so it starts all false.
        // `m_dark` is declared first, so it is already built when the copy is made.
        explicit Symbol(int size)
            : m_size(size)
            , m_dark(static_cast<std::size_t>(size), std::vector<bool>(static_cast<std::size_t>(size)))
            , m_function(m_dark)
        {
        }

        int size() const { return m_size; }
        // `x` is the column and `y` the row; the grids are stored row by row.
        bool dark(int x, int y) const { return m_dark[at(y)][at(x)]; }
        bool is_function(int x, int y) const { return m_function[at(y)][at(x)]; }
        void set(int x, int y, bool dark) { m_dark[at(y)][at(x)] = dark; }
        // This marks a module as part of a fixed pattern, which placement and masking then leave
        // alone.
        void set_function(int x, int y, bool dark)
        {
            set(x, y, dark);
            m_function[at(y)][at(x)] = true;
        }
        bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_size && y < m_size; }
        const Grid& grid() const { return m_dark; }

    private:
        static std::size_t at(int index) { return static_cast<std::size_t>(index); }
        int m_size;
        Grid m_dark;
        Grid m_function;
    };

    // Over the 9 × 9 square, modules at ring distance 2 and 4 are light and the rest dark. This
    // gives the finder together with its light separator. Modules beyond the symbol's edge are
    // skipped, because a centre at 3 puts part of the outer ring outside.
    void draw_finder(Symbol& symbol, int centre_x, int centre_y)
    {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = centre_x + dx, y = centre_y + dy;
                if (!symbol.inside(x, y))
                    continue;
                const int distance = std::max(std::abs(dx), std::abs(dy));
                symbol.set_function(x, y, distance != 2 && distance != 4);
            }
        }
    }

    void draw_alignment(Symbol& symbol, int centre_x, int centre_y)
    {
        // A 5 × 5 pattern: a dark outer ring, a light ring at distance 1 and a dark centre.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                symbol.set_function(centre_x + dx, centre_y + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }

    void draw_format_bits(Symbol& symbol, int mask)
    {
        // Five data bits, two fixed level bits followed by the three mask bits, are extended by a
        // 10-step polynomial remainder into 15 bits, which are then XORed with a fixed pattern.
        const int data = (0b01 << 3) | mask;
        int remainder = data;
        for (int step = 0; step < 10; ++step)
            remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
        const int bits = ((data << 10) | remainder) ^ 0x5412;
        const int size = symbol.size();
        auto bit = [bits](int index) { return ((bits >> index) & 1) != 0; };
        // The first copy runs around the top-left finder: bits 0–5 go down column 8, skipping the
        // timing row 6. Bits 6–8 turn the corner, and bits 9–14 run left along row 8 at x 5 down
        // to 0, skipping timing column 6.
        for (int index = 0; index <= 5; ++index)
            symbol.set_function(8, index, bit(index));
        symbol.set_function(8, 7, bit(6));
        symbol.set_function(8, 8, bit(7));
        symbol.set_function(7, 8, bit(8));
        for (int index = 9; index < 15; ++index)
            symbol.set_function(14 - index, 8, bit(index));
        // The second copy puts bits 0–7 along row 8 from the right edge and bits 8–14 down column
        // 8 at the bottom.
        for (int index = 0; index < 8; ++index)
            symbol.set_function(size - 1 - index, 8, bit(index));
        for (int index = 8; index < 15; ++index)
            symbol.set_function(8, size - 15 + index, bit(index));
        // This module is always dark, whatever the mask.
        symbol.set_function(8, size - 8, true);
    }

    Symbol function_patterns(int version, const VersionInfo& info)
    {
        // The side is 17 + 4 × version: 21 for version 1 and 41 for version 6.
        Symbol symbol(17 + 4 * version);
        const int size = symbol.size();
        draw_finder(symbol, 3, 3);
        draw_finder(symbol, size - 4, 3);
        draw_finder(symbol, 3, size - 4);
        // The timing lines run between the finders, dark on even indices.
        for (int index = 8; index <= size - 9; ++index) {
            symbol.set_function(index, 6, index % 2 == 0);
            symbol.set_function(6, index, index % 2 == 0);
        }
        if (info.alignment_last > 0) {
            // Only the centre module is checked. Centres that a finder already covers are skipped,
            // which for these versions leaves only (`alignment_last`, `alignment_last`).
            const std::array<int, 2> centres { 6, info.alignment_last };
            for (const int y : centres)
                for (const int x : centres)
                    if (!symbol.is_function(x, y))
                        draw_alignment(symbol, x, y);
        }
        // Drawing the format bits here marks their modules as function modules. Each mask
        // candidate redraws them with its own mask number.
        draw_format_bits(symbol, 0); // reserves both format areas and the dark module
        return symbol;
    }

    void place_data(Symbol& symbol, const Codewords& codewords)
    {
        const int size = symbol.size();
        const std::size_t total_bits = codewords.size() * 8;
        std::size_t bit = 0;
        // Column pairs are walked from right to left. The direction flips with each pair: for
        // version 1, column 20 goes upward and column 18 downward.
        for (int right = size - 1; right >= 1; right -= 2) {
            // The vertical timing column is skipped by moving the pair over to columns 5 and 4.
            if (right == 6)
                right = 5;
            const bool upward = ((right + 1) & 2) == 0;
            for (int step = 0; step < size; ++step) {
                const int y = upward ? size - 1 - step : step;
                for (int column = 0; column < 2; ++column) {
                    const int x = right - column;
                    if (symbol.is_function(x, y))
                        continue;
                    // Modules left over after the last codeword stay light.
                    bool dark = false;
                    if (bit < total_bits) {
                        // Bits are read most significant first within each codeword.
                        dark = ((codewords[bit / 8] >> (7 - bit % 8)) & 1) != 0;
                        ++bit;
                    }
                    symbol.set(x, y, dark);
                }
            }
        }
    }

    // `x` is the column and `y` the row. The default branch handles mask 7.
    bool mask_applies(int mask, int x, int y)
    {
        switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (y / 2 + x / 3) % 2 == 0;
        case 5:
            return (x * y % 2) + (x * y % 3) == 0;
        case 6:
            return ((x * y % 2) + (x * y % 3)) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
        }
    }

    // The modules of one row (or, transposed, one column) as a line to score.
    int line_penalty(const std::vector<bool>& line)
    {
        int penalty = 0;
        const int length = static_cast<int>(line.size());
        for (int start = 0; start < length;) {
            int end = start;
            while (end < length && line[static_cast<std::size_t>(end)] == line[static_cast<std::size_t>(start)])
                ++end;
            // A run of 5 or more modules of one colour costs 3, plus 1 for each module beyond 5,
            // so a run of 7 costs 5.
            if (end - start >= 5)
                penalty += 3 + (end - start - 5);
            start = end;
        }
        // A dark-light-dark-dark-dark-light-dark pattern costs 40 for each side that has four
        // light modules inside the line. Modules beyond the line's end do not count as light, and
        // a pattern that is light on both sides costs 80.
        static constexpr std::array<bool, 7> kFinderLike { true, false, true, true, true, false, true };
        auto light_span = [&](int from, int to) {
            if (from < 0 || to > length)
                return false;
            for (int index = from; index < to; ++index)
                if (line[static_cast<std::size_t>(index)])
                    return false;
            return true;
        };
        for (int start = 0; start + 7 <= length; ++start) {
            bool matches = true;
            for (int offset = 0; offset < 7 && matches; ++offset)
                matches
                    = line[static_cast<std::size_t>(start + offset)] == kFinderLike[static_cast<std::size_t>(offset)];
            if (!matches)
                continue;
            if (light_span(start - 4, start))
                penalty += 40;
            if (light_span(start + 7, start + 11))
                penalty += 40;
        }
        return penalty;
    }

    int penalty(const Symbol& symbol)
    {
        const int size = symbol.size();
        int total = 0;
        // Every row and every column is scored with the same line rules.
        for (int index = 0; index < size; ++index) {
            std::vector<bool> row, column;
            for (int other = 0; other < size; ++other) {
                row.push_back(symbol.dark(other, index));
                column.push_back(symbol.dark(index, other));
            }
            total += line_penalty(row) + line_penalty(column);
        }
        int dark = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                dark += symbol.dark(x, y) ? 1 : 0;
                // Each 2 × 2 block of one colour costs 3, and overlapping blocks are counted
                // separately.
                if (x + 1 < size && y + 1 < size) {
                    const bool colour = symbol.dark(x, y);
                    if (symbol.dark(x + 1, y) == colour && symbol.dark(x, y + 1) == colour
                        && symbol.dark(x + 1, y + 1) == colour)
                        total += 3;
                }
            }
        }
        // The dark share is an integer percent. Each full 5 points away from 50 costs 10, so 58%
        // and 43% both cost 10.
        const int percent = dark * 100 / (size * size);
        total += std::abs(percent - 50) / 5 * 10;
        return total;
    }

} // namespace

QrMatrix make_qr_matrix(std::string_view text)
{
    int version = 0;
    for (int candidate = 1; candidate <= static_cast<int>(kVersions.size()); ++candidate) {
        const auto& info = kVersions[static_cast<std::size_t>(candidate - 1)];
        // The 12 is the mode and length bits. Seventeen bytes need 148 bits and fit version 1's
        // 152; eighteen bytes need 156 bits and move up to version 2.
        if (12 + 8 * text.size() <= static_cast<std::size_t>(8 * info.blocks * info.data_per_block)) {
            version = candidate;
            break;
        }
    }
    if (version == 0)
        throw QrCodeError(kTooLong);
    const VersionInfo& info = kVersions[static_cast<std::size_t>(version - 1)];

    // Data is placed once on the base symbol, and each mask works on a copy of it.
    Symbol base = function_patterns(version, info);
    place_data(base, interleaved_with_correction(data_codewords(text, info.blocks * info.data_per_block), info));

    QrMatrix best;
    int best_penalty = -1;
    for (int mask = 0; mask < 8; ++mask) {
        Symbol candidate = base;
        // Masking flips only data modules. The format bits are then rewritten for this mask.
        for (int y = 0; y < candidate.size(); ++y)
            for (int x = 0; x < candidate.size(); ++x)
                if (!candidate.is_function(x, y) && mask_applies(mask, x, y))
                    candidate.set(x, y, !candidate.dark(x, y));
        draw_format_bits(candidate, mask);
        const int score = penalty(candidate);
        // The strict comparison keeps the lowest-numbered mask on ties.
        if (best_penalty < 0 || score < best_penalty) {
            best_penalty = score;
            best = QrMatrix { version, mask, candidate.size(), candidate.grid() };
        }
    }
    return best;
}

std::string write_qr_png(std::string_view text, const std::filesystem::path& path, int scale, int border)
{
    // Bounded before anything is built: a huge scale or border would overflow the image side and ask for an
    // allocation no machine has.
    if (scale > kMaximumQrScale)
        throw QrCodeError("The scale is at most " + std::to_string(kMaximumQrScale) + " pixels per module.");
    if (border > kMaximumQrBorder)
        throw QrCodeError("The border is at most " + std::to_string(kMaximumQrBorder) + " modules.");
    const QrMatrix matrix = make_qr_matrix(text);
    // These minimums apply only after the upper limits were checked, so a zero or negative scale
    // or border is raised rather than rejected.
    scale = std::max(scale, 2);
    border = std::max(border, 0);
    // Version 1 with a border of 4 and a scale of 10 gives (21 + 8) × 10 = 290 pixels per side.
    const int side = (matrix.size + 2 * border) * scale;
    // The image starts all white, and only dark modules are painted, each as a scale × scale
    // block.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 255);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.modules[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                continue;
            for (int row = 0; row < scale; ++row) {
                // The offset points to the block's left edge in pixel row (y + border) × scale +
                // row.
                const std::size_t offset
                    = static_cast<std::size_t>((y + border) * scale + row) * static_cast<std::size_t>(side)
                    + static_cast<std::size_t>((x + border) * scale);
                std::fill_n(pixels.begin() + static_cast<long>(offset), scale, std::uint8_t { 0 });
            }
        }
    }
    const std::string png = encode_greyscale_png(side, side, pixels);
    // Missing parent directories are created before the file is written.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    write_file_atomically(path, png);
    return path.string();
}

} // namespace vormelle
