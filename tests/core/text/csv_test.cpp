/*
 * Checks the CSV helpers. quote_field and format_record write fields and records, csv::parse reads
 * text back into records of string fields, and parse_csv_rows maps each data row onto the names in
 * its header row. The round-trip test feeds written records straight back to the parser, so writer
 * and reader must agree on quoting and line ends.
 */
#include "core/project/exporters.h"
#include "core/text/csv.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    TEST(Csv, QuotesOnlyFieldsThatNeedIt)
    {
        const struct {
            std::string field;
            std::string written;
        } cases[] = {
            { "plain", "plain" },
            { "", "" },
            { "a,b", "\"a,b\"" },
            { "say \"hi\"", "\"say \"\"hi\"\"\"" },
            { "line\nbreak", "\"line\nbreak\"" },
            { "cr\rhere", "\"cr\rhere\"" },
            { "caf\xC3\xA9", "caf\xC3\xA9" },
        };
        // A field is quoted only when it holds a comma, a quote, CR or LF. Inner quotes are
        // doubled, and UTF-8 bytes pass untouched.
        for (const auto& example : cases)
            EXPECT_EQ(csv::quote_field(example.field), example.written) << example.field;
        // Records end with CRLF, and an empty last field leaves a trailing comma.
        EXPECT_EQ(csv::format_record({ "a", "b,c", "" }), "a,\"b,c\",\r\n");
        // A record holding one empty field must come back as one record with one empty field.
        EXPECT_EQ(csv::parse(csv::format_record({ "" })), std::vector<csv::Record> { { "" } });
    }

    TEST(Csv, ParsesRecordsLikeSpreadsheetsWriteThem)
    {
        const struct {
            std::string text;
            std::vector<csv::Record> records;
        } cases[] = {
            { "a,b\r\nc,d\r\n", { { "a", "b" }, { "c", "d" } } },
            { "a,b\nc,d", { { "a", "b" }, { "c", "d" } } },
            { "\"x,\"\"y\"\"\r\nz\",2\r\n", { { "x,\"y\"\r\nz", "2" } } },
            { "a,,\r\n", { { "a", "", "" } } },
            { "a\r\n\r\nb\r\n", { { "a" }, {}, { "b" } } },
            { "ab\"c,d\n", { { "ab\"c", "d" } } },
            { "\"open,never closed", { { "open,never closed" } } },
            { "\"q\"tail,x", { { "qtail", "x" } } },
            { "", {} },
        };
        // LF alone also ends a record, and a last line without a break still counts. Quoted fields
        // may hold CRLF and doubled quotes, and a blank line gives an empty record. The parser
        // never rejects input: a stray quote mid-field is kept, an unclosed quote runs to the end,
        // and text after a closing quote joins the field.
        for (const auto& example : cases)
            EXPECT_EQ(csv::parse(example.text), example.records) << example.text;
    }

    TEST(Csv, WrittenRecordsReadBackWhole)
    {
        const csv::Record record { "Hamlet: to be, or not", "\"quoted\"", "two\nlines", "", "tail\r\n" };
        // Two records back to back check that embedded line breaks and a trailing CRLF inside a
        // field do not split records.
        const auto parsed = csv::parse(csv::format_record(record) + csv::format_record(record));
        ASSERT_EQ(parsed.size(), 2U);
        EXPECT_EQ(parsed[0], record);
        EXPECT_EQ(parsed[1], record);
    }

    TEST(CsvRows, MapsCellsToHeaderNamesAndSkipsByteOrderMark)
    {
        // The leading UTF-8 byte-order mark must not become part of the first header name.
        const auto rows
            = parse_csv_rows("\xEF\xBB\xBFstable_id,translation_1,comment\r\nabc,Hello\r\n\r\nx,y,z,extra\r\n");
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_EQ(rows[0].at("stable_id"), "abc");
        EXPECT_EQ(rows[0].at("translation_1"), "Hello");
        // A short row maps only the columns it has, and the blank line yields no row.
        EXPECT_EQ(rows[0].count("comment"), 0U);
        // 'extra' has no header name and is dropped, leaving three cells.
        EXPECT_EQ(rows[1].size(), 3U);
        EXPECT_EQ(rows[1].at("comment"), "z");
    }

} // namespace
} // namespace vormelle
