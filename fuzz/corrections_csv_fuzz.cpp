// Feeds arbitrary bytes to the CSV reader as a correction sheet; every record written back must read back equal.

#include "core/project/exporters.h"
#include "core/text/csv.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vormelle::parse_csv_rows(text);
    const auto records = vormelle::csv::parse(text);
    std::string written;
    for (const auto& record : records) {
        if (!record.empty())
            written += vormelle::csv::format_record(record);
    }
    std::vector<vormelle::csv::Record> non_empty;
    for (const auto& record : records) {
        if (!record.empty())
            non_empty.push_back(record);
    }
    if (vormelle::csv::parse(written) != non_empty)
        __builtin_trap();
    return 0;
}
