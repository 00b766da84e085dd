// stream_test.cpp - DOS text streams: reading and writing translation, failures, end of the run.
#include "stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform.h"
#include "scratch_dir.h"

namespace {

class StreamTest : public ScratchDirTest {};

std::string read_all(Stream *s)
{
    std::string out;
    for (int c; (c = stream_getc(s)) >= 0;)
        out += static_cast<char>(c);
    return out;
}

struct TextCase {
    std::string raw;
    std::string text;
};

// Every buffer size from the smallest up, so that each CR LF pair and each Ctrl-Z
// falls at every place relative to the ends of the fills.
TEST_F(StreamTest, ReadingTranslatesAtEveryBufferSize)
{
    const TextCase cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n\r\n", "\n\n\n"},
        {"a\rb\r\rc", "a\rb\r\rc"},
        {"\r\r\n\r", "\r\n\r"},
        {"last\r", "last\r"},
        {"\r", "\r"},
        {"\n\r\n\n", "\n\n\n"},
        {"ab\r\x1a"
         "cd",
         "ab\r"},
        {"ab\x1a\r\nxy\r\n", "ab"},
        {"\x1a"
         "abc",
         ""},
        {std::string("a\0b\r\n\xff\r\n", 8), std::string("a\0b\n\xff\n", 6)},
    };
    for (const TextCase &c : cases)
        for (unsigned size = 2; size <= 9; size++) {
            std::string p = write_file("in.txt", c.raw);
            std::vector<unsigned char> buf(size);
            Stream s;
            ASSERT_TRUE(stream_open(&s, p.c_str(), buf.data(), size));
            EXPECT_EQ(read_all(&s), c.text) << "raw [" << c.raw << "] buffer " << size;
            EXPECT_EQ(stream_getc(&s), -1);
            EXPECT_FALSE(s.failed);
            EXPECT_TRUE(stream_close(&s));
        }
}

TEST_F(StreamTest, PairSplitAcrossTwoReadsOfAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned char buf[64];
    Stream s;
    stream_attach(&s, fds[0], false, buf, sizeof buf);
    ASSERT_EQ(write(fds[1], "ab\r", 3), 3);
    EXPECT_EQ(stream_getc(&s), 'a');
    EXPECT_EQ(stream_getc(&s), 'b');
    ASSERT_EQ(write(fds[1], "\ncd\r", 4), 4);
    EXPECT_EQ(stream_getc(&s), '\n');
    EXPECT_EQ(stream_getc(&s), 'c');
    EXPECT_EQ(stream_getc(&s), 'd');
    ASSERT_EQ(write(fds[1], "e", 1), 1);
    EXPECT_EQ(stream_getc(&s), '\r');
    EXPECT_EQ(stream_getc(&s), 'e');
    close(fds[1]);
    EXPECT_EQ(stream_getc(&s), -1);
    close(fds[0]);
}

TEST_F(StreamTest, NothingBehindCtrlZIsRead)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned char buf[64];
    Stream s;
    stream_attach(&s, fds[0], false, buf, sizeof buf);
    ASSERT_EQ(write(fds[1], "ok\x1ahidden", 9), 9);
    char line[16];
    EXPECT_EQ(stream_gets(&s, line, sizeof line), 2u);
    EXPECT_STREQ(line, "ok");
    // The stream must not touch the pipe again: a read would take "later".
    ASSERT_EQ(write(fds[1], "later", 5), 5);
    close(fds[1]);
    EXPECT_EQ(stream_gets(&s, line, sizeof line), 0u);
    EXPECT_EQ(stream_getc(&s), -1);
    EXPECT_FALSE(s.failed);
    char rest[16];
    EXPECT_EQ(read(fds[0], rest, sizeof rest), 5);
    close(fds[0]);
}

TEST_F(StreamTest, GetsReadsPiecesOfAtMostSizeMinusOne)
{
    std::string long_line(300, 'x');
    std::string exact(249, 'y');
    std::string shorter(248, 'z');
    std::string p = write_file("list.txt", long_line + "\r\n" + exact + "\r\n" + shorter + "\r\n" +
                                               std::string("a\0b\r\n", 5) + "tail");
    unsigned char buf[7];
    Stream s;
    ASSERT_TRUE(stream_open(&s, p.c_str(), buf, sizeof buf));
    char line[250];
    std::vector<std::string> pieces;
    for (unsigned n; (n = stream_gets(&s, line, sizeof line)) > 0;) {
        EXPECT_EQ(line[n], '\0');
        pieces.emplace_back(line, n);
    }
    const std::vector<std::string> expected = {
        std::string(249, 'x'), std::string(51, 'x') + "\n", exact,  "\n",
        shorter + "\n",        std::string("a\0b\n", 4),    "tail",
    };
    EXPECT_EQ(pieces, expected);
    EXPECT_FALSE(s.failed);
    EXPECT_TRUE(stream_close(&s));
}

TEST_F(StreamTest, FailedReadEndsTheStream)
{
    std::string p = write_file("w.txt", "abc");
    int fd = open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    unsigned char buf[8];
    Stream s;
    stream_attach(&s, fd, false, buf, sizeof buf);
    char line[8];
    EXPECT_EQ(stream_gets(&s, line, sizeof line), 0u);
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(stream_getc(&s), -1);
    EXPECT_FALSE(stream_close(&s));
}

TEST_F(StreamTest, WritingTurnsLineEndsIntoPairsAtEveryBufferSize)
{
    const TextCase cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n", "\n\n"},
        {"cr\r\r\nkept\r", "cr\r\nkept\r"},
        {"no end", "no end"},
        {std::string("\0\r\n\x1a", 4), std::string("\0\n\x1a", 3)},
    };
    for (const TextCase &c : cases)
        for (unsigned size = 1; size <= 5; size++) {
            std::string p = path("out.txt");
            std::vector<unsigned char> buf(size);
            Stream s;
            ASSERT_TRUE(stream_create(&s, p.c_str(), buf.data(), size));
            EXPECT_TRUE(stream_write(&s, c.text.data(), static_cast<unsigned>(c.text.size())));
            EXPECT_TRUE(stream_close(&s));
            EXPECT_EQ(read_file(p), c.raw) << "text [" << c.text << "] buffer " << size;
        }
}

TEST_F(StreamTest, PrintfHasNoLineLimit)
{
    std::string p = path("long.txt");
    unsigned char buf[16];
    Stream s;
    ASSERT_TRUE(stream_create(&s, p.c_str(), buf, sizeof buf));
    std::string big(10000, 'q');
    EXPECT_TRUE(stream_printf(&s, "%-5s|%s|%5d\n", "ab", big.c_str(), -3));
    EXPECT_TRUE(stream_close(&s));
    EXPECT_EQ(read_file(p), "ab   |" + big + "|   -3\r\n");
}

TEST_F(StreamTest, FailedWriteStaysFailed)
{
    std::string p = write_file("ro.txt", "");
    int fd = open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    unsigned char buf[4];
    Stream s;
    stream_attach(&s, fd, true, buf, sizeof buf);
    EXPECT_TRUE(stream_write(&s, "ab", 2));
    EXPECT_FALSE(stream_flush(&s));
    EXPECT_FALSE(stream_write(&s, "cd", 2));
    EXPECT_FALSE(stream_printf(&s, "%s", "ef"));
    EXPECT_FALSE(stream_close(&s));
    EXPECT_EQ(read_file(p), "");
}

TEST_F(StreamTest, FullDeviceFailsTheClose)
{
    unsigned char buf[64];
    Stream s;
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    stream_attach(&s, fd, true, buf, sizeof buf);
    EXPECT_TRUE(stream_write(&s, "x\n", 2));
    EXPECT_FALSE(stream_close(&s));
}

// A device keeps nothing of what is written: it is not created as an output file.
TEST_F(StreamTest, CreateRefusesADevice)
{
    unsigned char buf[64];
    Stream s;
    EXPECT_FALSE(stream_create(&s, "/dev/full", buf, sizeof buf));
    EXPECT_FALSE(stream_create(&s, "/dev/null", buf, sizeof buf));
}

// Standard output on the file or device at out_path, for a run in a death test.
void start_stdout_on(const char *out_path)
{
    int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, STDOUT_HANDLE) < 0)
        _exit(99);
    stream_start();
}

TEST_F(StreamTest, StandardOutputFlushesEachCallOnlyOnACharacterDevice)
{
    std::string p = path("stdout.txt");
    EXPECT_EXIT(
        {
            start_stdout_on(p.c_str());
            out_printf("a\n");
            bool buffered = !std_out.flush_each_call && std_out.len == 3;
            run_exit(buffered ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_file(p), "a\r\n");
    EXPECT_EXIT(
        {
            start_stdout_on("/dev/null");
            out_printf("a\n");
            bool flushed = std_out.flush_each_call && std_out.len == 0;
            stream_printf(&std_out, "b\n");
            run_exit(flushed && std_out.len == 0 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

[[noreturn]] void run_with_two_files(const char *out_path, const char *a, const char *b)
{
    start_stdout_on(out_path);
    static unsigned char abuf[64];
    static unsigned char bbuf[64];
    static Stream sa;
    static Stream sb;
    if (!stream_create(&sa, a, abuf, sizeof abuf) || !stream_create(&sb, b, bbuf, sizeof bbuf))
        _exit(98);
    stream_printf(&sa, "one\n");
    stream_printf(&sb, "two\n");
    out_printf("console\n");
    run_exit(6);
}

// The end of the run writes out the open files and standard output.
TEST_F(StreamTest, RunExitWritesOutOpenFiles)
{
    std::string a = path("A.TXT");
    std::string b = path("B.TXT");
    std::string out = path("out.txt");
    EXPECT_EXIT(run_with_two_files(out.c_str(), a.c_str(), b.c_str()), ::testing::ExitedWithCode(6),
                "");
    EXPECT_EQ(read_file(a), "one\r\n");
    EXPECT_EQ(read_file(b), "two\r\n");
    EXPECT_EQ(read_file(out), "console\r\n");
}

// The tool's line for an unwritable standard output, handed over as a tool does.
const char STDOUT_ERROR[] = "test: standard output cannot be written\n";

[[noreturn]] void run_on_full_device(const char *file, bool message_set = true)
{
    if (message_set)
        stdout_error_message = STDOUT_ERROR;
    start_stdout_on("/dev/full");
    static unsigned char buf[64];
    static Stream s;
    if (!stream_create(&s, file, buf, sizeof buf))
        _exit(98);
    stream_printf(&s, "kept\n");
    out_printf("lost\n");
    _exit(97);
}

[[noreturn]] void run_into_closed_pipe(int status)
{
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[1], STDOUT_HANDLE) < 0)
        _exit(99);
    close(fds[0]);
    stdout_error_message = STDOUT_ERROR;
    stream_start();
    out_printf("lost\n");
    run_exit(status);
}

// With the failure held, printing goes on after it, and the run ends with status.
[[noreturn]] void run_on_full_device_held(const char *file, int status)
{
    stdout_error_message = STDOUT_ERROR;
    start_stdout_on("/dev/full");
    out_hold_failure();
    static unsigned char buf[64];
    static Stream s;
    if (!stream_create(&s, file, buf, sizeof buf))
        _exit(98);
    out_printf("lost\n");
    stream_printf(&s, "written after the failure\n");
    out_printf("lost too\n");
    run_exit(status);
}

// When standard output fails, the run ends with status 1 and the message on
// standard error, after the open files are written out.
TEST_F(StreamTest, UnwritableStandardOutputEndsWithStatusOne)
{
    std::string a = path("A.TXT");
    // On a character device the failure shows in out_printf itself.
    EXPECT_EXIT(run_on_full_device(a.c_str()), ::testing::ExitedWithCode(1),
                "^test: standard output cannot be written\r\n$");
    EXPECT_EQ(read_file(a), "kept\r\n");
    // Before a tool has handed over its line, the failure ends the run silently.
    EXPECT_EXIT(run_on_full_device(a.c_str(), false), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(read_file(a), "kept\r\n");
}

// A pipe whose reader has gone is the reader's choice: the run ends quietly, with
// its own status. Buffered, the failure shows at the end of the run.
TEST_F(StreamTest, ReaderGoneEndsQuietlyWithTheRunsStatus)
{
    EXPECT_EXIT(run_into_closed_pipe(0), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(run_into_closed_pipe(6), ::testing::ExitedWithCode(6), "^$");
}

// Held, the failure lets the run go on; at its end, done and usage become status 1,
// a failure status stays, and the message comes either way.
TEST_F(StreamTest, HeldFailureEndsWithTheRunsFailureStatus)
{
    std::string a = path("A.TXT");
    const struct {
        int given, ends;
    } rows[] = {{0, 1}, {9, 1}, {2, 2}, {6, 6}, {8, 8}};
    for (auto row : rows) {
        EXPECT_EXIT(run_on_full_device_held(a.c_str(), row.given),
                    ::testing::ExitedWithCode(row.ends),
                    "^test: standard output cannot be written\r\n$")
            << "status " << row.given;
        EXPECT_EQ(read_file(a), "written after the failure\r\n");
    }
}

} // namespace
