// end_run_test.cpp - the end of the run: open files written out, standard output's failure handed to the tool.
#include "end_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "scratch_dir.h"
#include "stream.h"
#include "tool.h"

// The tool of these tests: its message, and its status 1 unless the run failed with 6.
int tool_stdout_failed(int status)
{
    err_printf("test: standard output cannot be written\n");
    return status == 6 ? status : 1;
}

namespace {

class EndRunTest : public ScratchDirTest {};

// Standard output on the file or device at out_path, for a run in a death test.
void start_stdout_on(const char *out_path)
{
    int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, STDOUT_HANDLE) < 0)
        _exit(99);
    stream_start();
}

// The size of the file at path, or -1.
long file_size(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Whether the bytes of want arrive at the master side of a terminal.
bool arrived(int master, const char *want)
{
    std::string got;
    pollfd p{master, POLLIN, 0};
    char buf[16];
    while (got.size() < strlen(want) && poll(&p, 1, 5000) == 1) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got == want;
}

// Prints twice on a terminal without output processing; ends with status 3 when
// each call's bytes were there before the call returned.
[[noreturn]] void print_to_terminal()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        _exit(99);
    start_stdout_on(ptsname(master));
    termios raw;
    if (tcgetattr(STDOUT_HANDLE, &raw) != 0)
        _exit(99);
    cfmakeraw(&raw);
    if (tcsetattr(STDOUT_HANDLE, TCSANOW, &raw) != 0)
        _exit(99);
    bool first = out_printf("a\n") && arrived(master, "a\r\n");
    bool second = stream_printf(&std_out, "b\n") && arrived(master, "b\r\n");
    _exit(first && second ? 3 : 4);
}

TEST_F(EndRunTest, StandardOutputFlushesEachCallOnlyOnACharacterDevice)
{
    // On a file, what is printed waits in the buffer for the end of the run.
    std::string p = path("stdout.txt");
    EXPECT_EXIT(
        {
            start_stdout_on(p.c_str());
            bool printed = out_printf("a\n");
            bool buffered = file_size(p.c_str()) == 0;
            end_run(printed && buffered ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_file(p), "a\r\n");
    // On a device, each call writes at once: /dev/full refuses the first one
    // before it returns, and standard output has failed from then on.
    EXPECT_EXIT(
        {
            start_stdout_on("/dev/full");
            bool first = out_printf("a\n");
            bool failed = stream_failed(&std_out);
            _exit(!first && failed ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    // And each call of several: the bytes are at a terminal's other end before
    // the call returns.
    EXPECT_EXIT(print_to_terminal(), ::testing::ExitedWithCode(3), "");
}

// Two files left open and standard output on out_path (or a device), with status.
[[noreturn]] void run_with_two_files(const char *out_path, const char *a, const char *b, int status)
{
    start_stdout_on(out_path);
    static unsigned char abuf[64];
    static unsigned char bbuf[64];
    static Stream sa;
    static Stream sb;
    if (!stream_create(&sa, a, abuf, sizeof abuf) || !stream_create(&sb, b, bbuf, sizeof bbuf))
        _exit(98);
    stream_printf(&sa, "one\n");
    out_printf("console\n");
    stream_printf(&sb, "two, after the console\n");
    end_run(status);
}

// The end of the run writes out the open files and standard output.
TEST_F(EndRunTest, WritesOutOpenFiles)
{
    std::string a = path("A.TXT");
    std::string b = path("B.TXT");
    std::string out = path("out.txt");
    EXPECT_EXIT(run_with_two_files(out.c_str(), a.c_str(), b.c_str(), 6),
                ::testing::ExitedWithCode(6), "^$");
    EXPECT_EQ(read_file(a), "one\r\n");
    EXPECT_EQ(read_file(b), "two, after the console\r\n");
    EXPECT_EQ(read_file(out), "console\r\n");
}

// When standard output fails, the files are written all the same, and the tool
// reports the failure and gives the status.
TEST_F(EndRunTest, UnwritableStandardOutputGoesToTheTool)
{
    std::string a = path("A.TXT");
    std::string b = path("B.TXT");
    const struct {
        int given, ends;
    } rows[] = {{0, 1}, {9, 1}, {6, 6}};
    for (auto row : rows) {
        EXPECT_EXIT(run_with_two_files("/dev/full", a.c_str(), b.c_str(), row.given),
                    ::testing::ExitedWithCode(row.ends),
                    "^test: standard output cannot be written\r\n$")
            << "status " << row.given;
        EXPECT_EQ(read_file(a), "one\r\n");
        EXPECT_EQ(read_file(b), "two, after the console\r\n");
    }
}

[[noreturn]] void run_into_closed_pipe(int status)
{
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[1], STDOUT_HANDLE) < 0)
        _exit(99);
    close(fds[0]);
    stream_start();
    out_printf("lost\n");
    end_run(status);
}

// A pipe whose reader has gone is the reader's choice: the run ends quietly, with
// its own status.
TEST_F(EndRunTest, ReaderGoneEndsQuietlyWithTheRunsStatus)
{
    EXPECT_EXIT(run_into_closed_pipe(0), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(run_into_closed_pipe(6), ::testing::ExitedWithCode(6), "^$");
}

} // namespace
