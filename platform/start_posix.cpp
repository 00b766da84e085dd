// start_posix.cpp - the program entry on POSIX: the arguments come split, so they are used as they are.
#include <signal.h>

#include "platform.h"
#include "stream.h"

extern const char *posix_program_name;

int main(int argc, char **argv)
{
    posix_program_name = argc > 0 ? argv[0] : nullptr;
    // A closed pipe on standard output is then a failed write, reported like any other.
    signal(SIGPIPE, SIG_IGN);
    stream_start();
    run_exit(tool_main(argc, argv));
}
