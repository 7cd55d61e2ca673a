/*
 * Tests the QR encoder and its PNG writer, both by calling make_qr_matrix and write_qr_png and by
 * running the vormelle-tool qr command as a separate program. The matrix is checked for its
 * version, size and format bits, and the PNG for its raw bytes. Written images are decoded back
 * with testing::decode_qr_code. Each test writes into its own ScratchDir, and every refusal also
 * checks that no image file was written.
 */
#include "core/qr/qr_code.h"

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace vormelle {
namespace {
    using testing::read_file;
    using testing::ScratchDir;

    // The format information as a reader sees it: the 15 bits of the first copy, unmasked.
    int read_format_bits(const QrMatrix& matrix)
    {
        // Modules are indexed row first, so (x, y) reads row y, column x.
        auto dark = [&](int x, int y) {
            return matrix.modules[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ? 1 : 0;
        };
        int bits = 0;
        // The first copy runs down column 8 and then left along row 8, skipping the timing row and
        // column at index 6, which is why the indices jump.
        for (int index = 0; index <= 5; ++index)
            bits |= dark(8, index) << index;
        bits |= dark(8, 7) << 6 | dark(8, 8) << 7 | dark(7, 8) << 8;
        for (int index = 9; index < 15; ++index)
            bits |= dark(14 - index, 8) << index;
        // The XOR undoes the format mask, and the shift drops the ten error-correction bits,
        // leaving the five bits for level and mask.
        return (bits ^ 0x5412) >> 10;
    }

    TEST(QrCode, PicksTheSmallestVersionByUtf8Length)
    {
        // Limits are in UTF-8 bytes: 17 fit version 1 and 18 need version 2. The fourth text is 8
        // + 5 + 2 = 15 bytes, so embedded NULs count and é counts as two. 134 bytes is the longest
        // text that encodes.
        const struct {
            std::string text;
            int version;
        } cases[] = {
            { "", 1 },
            { std::string(17, 'a'), 1 },
            { std::string(18, 'a'), 2 },
            { std::string(8, 'a') + std::string(5, '\0') + "é", 1 },
            { std::string(16, 'a') + "é", 2 },
            { std::string(53, 'a'), 3 },
            { std::string(106, 'a'), 5 },
            { std::string(107, 'a'), 6 },
            { std::string(134, 'a'), 6 },
        };
        for (const auto& example : cases) {
            const QrMatrix matrix = make_qr_matrix(example.text);
            EXPECT_EQ(matrix.version, example.version) << example.text.size() << " bytes";
            EXPECT_EQ(matrix.size, 17 + 4 * example.version);
            // Level L with a given mask reads as 8 plus the mask number.
            EXPECT_EQ(read_format_bits(matrix), 8 + matrix.mask) << "level L and the chosen mask";
        }
    }

    TEST(QrCode, TooLongATextIsRefusedWithTheOperatorMessage)
    {
        ScratchDir dir;
        try {
            write_qr_png(std::string(135, 'a'), dir / "qr.png");
            FAIL() << "a 135-byte text must not encode";
        } catch (const QrCodeError& error) {
            EXPECT_STREQ(error.what(), "QR link is too long. Use a shorter public URL.");
        }
        // A refused text leaves no file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "qr.png"));
    }

    TEST(QrCode, EveryVersionDecodesToExactlyTheText)
    {
        ScratchDir dir;
        const std::string texts[] = {
            "http://192.168.1.20:8080/",
            "https://théâtre.example/a/7f3e9c1d2b4a6e8f/audience?lang=fr",
            std::string("http://10.0.0.5:8765/t/") + std::string(100, 'x'),
            std::string(134, 'Z'),
            std::string(17, '7'),
        };
        for (const auto& text : texts) {
            const auto path = write_qr_png(text, dir / "nested" / "qr.png");
            EXPECT_EQ(testing::decode_qr_code(path), text);
        }
    }

    TEST(QrCode, PngHasTheDocumentedSizeAndUnfilteredRows)
    {
        ScratchDir dir;
        const struct {
            int scale, border, version, side;
        } cases[] = { { 8, 4, 3, 296 }, { 1, 4, 1, (21 + 8) * 2 }, { 3, -3, 1, 21 * 3 } };
        for (const auto& example : cases) {
            // 40 bytes give version 3 and 5 bytes give version 1, matching each case.
            const std::string text(example.version == 3 ? 40 : 5, 'q');
            const std::string png = read_file(write_qr_png(text, dir / "qr.png", example.scale, example.border));
            ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            auto be32 = [&](std::size_t offset) {
                return static_cast<int>(static_cast<unsigned char>(png[offset]) << 24
                    | static_cast<unsigned char>(png[offset + 1]) << 16
                    | static_cast<unsigned char>(png[offset + 2]) << 8 | static_cast<unsigned char>(png[offset + 3]));
            };
            // Offsets follow the PNG layout: an 8-byte signature and a 4-byte chunk length put
            // IHDR's type at 12, the width at 16 and the height at 20.
            EXPECT_EQ(png.substr(12, 4), "IHDR");
            EXPECT_EQ(be32(16), example.side);
            EXPECT_EQ(be32(20), example.side);
            // Bit depth 8, colour type 0 (greyscale), default compression and filter method, and
            // no interlace.
            EXPECT_EQ(png.substr(24, 5), std::string("\x08\x00\x00\x00\x00", 5));
            // IHDR's 13 data bytes and 4-byte CRC end at 33, where the next chunk's length sits.
            // That chunk is expected to be the only IDAT, with its data at 41.
            const std::size_t idat_length = static_cast<std::size_t>(be32(33));
            ASSERT_EQ(png.substr(37, 4), "IDAT");
            // Each row is one filter byte followed by one byte per pixel.
            const std::size_t row = static_cast<std::size_t>(example.side) + 1;
            // The buffer is filled with 0x7f so that a row byte left unwritten cannot pass as a
            // zero filter byte.
            std::string raw(row * static_cast<std::size_t>(example.side), '\x7f');
            uLongf raw_size = raw.size();
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                          reinterpret_cast<const Bytef*>(png.data() + 41), idat_length),
                Z_OK);
            ASSERT_EQ(raw_size, raw.size());
            for (int line = 0; line < example.side; ++line)
                ASSERT_EQ(raw[static_cast<std::size_t>(line) * row], '\0') << "row " << line;
            // The file must end with the empty IEND chunk and its CRC.
            EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
        }
    }

    TEST(QrTool, WritesTheImageOrExplainsWhyNot)
    {
        ScratchDir dir;
        const auto written
            = testing::run_program("vormelle-tool", { "qr", "http://a.example/", (dir / "q.png").string() });
        EXPECT_EQ(written.exit_status, 0);
        EXPECT_EQ(testing::decode_qr_code(dir / "q.png"), "http://a.example/");
        const auto refused
            = testing::run_program("vormelle-tool", { "qr", std::string(200, 'a'), (dir / "r.png").string() });
        // A 200-byte link exits with status 1, prints the message plus a newline on standard error
        // and writes no file.
        EXPECT_EQ(refused.exit_status, 1);
        EXPECT_EQ(refused.standard_error, "QR link is too long. Use a shorter public URL.\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "r.png"));
    }

    struct QrBoundCase {
        std::vector<std::string> options;
        int exit_status;
        const char* message; // standard error; empty for a written image
    };

    class QrToolBounds : public ::testing::TestWithParam<QrBoundCase> { };

    // Numbers that overflow the image side or ask for a huge image are refused with a message and write nothing;
    // numbers past what an int holds are refused by the option parser.
    TEST_P(QrToolBounds, ScaleAndBorderAreBounded)
    {
        ScratchDir dir;
        std::vector<std::string> arguments { "qr", "http://a.example/", (dir / "q.png").string() };
        arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
        const auto result = testing::run_program("vormelle-tool", arguments);
        EXPECT_EQ(result.exit_status, GetParam().exit_status) << result.standard_error;
        if (GetParam().exit_status == 0) {
            EXPECT_EQ(testing::decode_qr_code(dir / "q.png"), "http://a.example/");
        } else {
            EXPECT_NE(result.standard_error.find(GetParam().message), std::string::npos) << result.standard_error;
            EXPECT_FALSE(std::filesystem::exists(dir / "q.png"));
        }
    }

    // 32 and 16 are the largest values accepted, and the most negative int passes too. When scale
    // and border are both too large, the scale message comes first. A value beyond an int is
    // refused by the option parser, whose message names --scale.
    INSTANTIATE_TEST_SUITE_P(Table, QrToolBounds,
        ::testing::Values(QrBoundCase { { "--scale", "32", "--border", "16" }, 0, "" },
            QrBoundCase { { "--scale", "-2147483648", "--border", "-2147483648" }, 0, "" },
            QrBoundCase { { "--scale", "33" }, 1, "The scale is at most 32 pixels per module." },
            QrBoundCase { { "--scale", "2147483647" }, 1, "The scale is at most 32 pixels per module." },
            QrBoundCase { { "--border", "17" }, 1, "The border is at most 16 modules." },
            QrBoundCase { { "--border", "2147483647", "--scale", "2147483647" }, 1, "The scale is at most 32" },
            QrBoundCase { { "--scale", "99999999999999999999" }, 1, "--scale" }));

} // namespace
} // namespace vormelle
