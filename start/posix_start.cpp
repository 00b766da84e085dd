// posix_start.cpp - the program entry on POSIX: the arguments come split, so they are used as they are.
#include <fcntl.h>
#include <signal.h>

#include "end_run.h"
#include "platform.h"
#include "stream.h"
#include "tool.h"

extern const char *posix_program_name;

int main(int argc, char **argv)
{
    posix_program_name = argc > 0 ? argv[0] : nullptr;
    // A standard handle the caller left closed is taken by the null device, opened
    // for reading only: otherwise the next file opened would get its number and
    // receive the console output. Writing to it still fails, as it did closed.
    for (int h = STDIN_HANDLE; h <= STDERR_HANDLE; h++)
        if (fcntl(h, F_GETFD) < 0)
            open("/dev/null", O_RDONLY); // the lowest free number: h

    // A pipe whose reader has gone and a file-size limit (ulimit -f) are then failed
    // writes (EPIPE, EFBIG) that the tools report or act on, instead of signals
    // that would end the run with the files half written.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    stream_start();
    end_run(tool_main(argc, argv));
}
