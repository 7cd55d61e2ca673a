/*
 * Runs external tools through the shell for tests. command_output collects a command's standard
 * output, xdotool runs that tool with its output discarded, and decode_qr_code reads a QR code
 * with zbarimg through command_output.
 */
#include "support/shell_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vormelle::testing {

std::string command_output(const std::string& command)
{
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char buffer[512];
    std::size_t count = 0;
    // If popen fails, pipe is null, so the loop never runs and the result is empty.
    while (pipe && (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, count);
    return output;
}

bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string decode_qr_code(const std::filesystem::path& png)
{
    std::string output = command_output("zbarimg --quiet --raw -Sbinary '" + png.string() + "' 2>/dev/null");
    // Only one trailing newline is dropped, so the decoded text keeps any newlines of its own.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

} // namespace vormelle::testing
