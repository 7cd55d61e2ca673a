/*
 * Runs the projection side: reads its command line, checks that the pipe descriptor it was handed
 * is open, then runs the projection on that pipe with the chosen screen, font, size and window
 * mode and returns its status.
 */
#include "core/app/command_line.h"
#include "core/app/logging.h"
#include "core/projection/projection_look.h"
#include "ipc/message_pipe.h"
#include "projection/projection_process.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace vormelle;
    const ProjectionCommandLineParse parsed
        = parse_projection_command_line(std::vector<std::string>(argv, argv + argc));
    if (parsed.exit_status)
        return *parsed.exit_status;
    const int fd = parsed.options.pipe_fd;
    // fcntl(F_GETFD) fails on a closed descriptor, so a bad number ends with status 2 before
    // logging starts.
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
        std::cerr << "vormelle-projection: --pipe-fd " << fd << " is not an open descriptor" << std::endl;
        return 2;
    }
    // The pipe's own descriptor must not leak into anything this process might start.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::signal(SIGPIPE, SIG_IGN);
    setup_logging(default_log_dirs());
    int status = 0;
    {
        // The block ends the pipe's lifetime before main returns the status.
        ipc::MessagePipe pipe(fd);
        status = projection::start_projection_process(pipe, parsed.options.screen, parsed.options.font,
            parsed.options.font_size.value_or(kDefaultFontSize), parsed.options.window);
    }
    return status;
}
