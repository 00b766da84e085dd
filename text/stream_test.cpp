// stream_test.cpp - DOS text streams: reading and writing translation, failures, end of the run.
#include "stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform.h"
#include "scratch_dir.h"
#include "stream_file.h"

namespace {

// Checks the stream functions against real descriptors: scratch files, pipes and a device. In each
// test the caller supplies the Stream and its buffer, binds them with open, create or attach,
// moves text through them and, except on the pipes, ends with a close whose result also tells of
// earlier failures. Tiny buffers force fills and flushes into the middle of line ends. Written
// output is read back as raw bytes only after the close, since until then text may still be in the
// buffer.
class StreamTest : public ScratchDirTest {};

std::string read_all(Stream *s)
{
    std::string out;
    // The value stays an int until it is tested: a 0xFF byte must arrive as 255, because as a
    // negative number it would end the loop early.
    for (int c; (c = stream_getc(s)) >= 0;)
        out += static_cast<char>(c);
    return out;
}

struct TextCase {
    // The bytes as they stand in the file; text is what the program sees. Both are std::string so
    // that a case can contain NUL bytes.
    std::string raw;
    std::string text;
};

// Every buffer size from the smallest up, so that each CR LF pair and each Ctrl-Z
// falls at every place relative to the ends of the fills.
TEST_F(StreamTest, ReadingTranslatesAtEveryBufferSize)
{
    // Only a CR directly before an LF is dropped: "\r\r\n\r" keeps its first and last CR and reads
    // as "\r\n\r". Ctrl-Z ends the text even when more lines follow, and a CR just before it is
    // kept. Literals are split after \x1a where a hex digit follows, since the escape would
    // swallow it.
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
    // The longest raw text has 9 bytes, so the last size holds any case in one fill.
    for (const TextCase &c : cases)
        for (unsigned size = 2; size <= 9; size++) {
            std::string p = write_file("in.txt", c.raw);
            std::vector<unsigned char> buf(size);
            Stream s;
            ASSERT_TRUE(stream_open(&s, p.c_str(), buf.data(), size));
            EXPECT_EQ(read_all(&s), c.text) << "raw [" << c.raw << "] buffer " << size;
            // Asking again after the end must give the end again.
            EXPECT_EQ(stream_getc(&s), -1);
            EXPECT_FALSE(stream_failed(&s));
            EXPECT_TRUE(stream_close(&s));
        }
}

TEST_F(StreamTest, PairSplitAcrossTwoReadsOfAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned char buf[64];
    Stream s;
    // The flag is false for a stream that reads and true for one that writes.
    stream_attach(&s, fds[0], false, buf, sizeof buf);
    ASSERT_EQ(write(fds[1], "ab\r", 3), 3);
    EXPECT_EQ(stream_getc(&s), 'a');
    EXPECT_EQ(stream_getc(&s), 'b');
    // The CR of the first write is still undecided, so the LF has to be in the pipe before the
    // next stream_getc, which would otherwise block. For the same reason 'b' and 'd' must be
    // returned without looking past the CR behind them.
    ASSERT_EQ(write(fds[1], "\ncd\r", 4), 4);
    EXPECT_EQ(stream_getc(&s), '\n');
    EXPECT_EQ(stream_getc(&s), 'c');
    EXPECT_EQ(stream_getc(&s), 'd');
    // This time the byte after the held CR is no LF, so the CR comes out as itself and 'e' must
    // not be lost.
    ASSERT_EQ(write(fds[1], "e", 1), 1);
    EXPECT_EQ(stream_getc(&s), '\r');
    EXPECT_EQ(stream_getc(&s), 'e');
    // With the write end open, the next read would wait for more instead of reporting the end.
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
    // With the writer closed, a wrong read by the stream shows up as a failed check below, not as
    // a hang.
    close(fds[1]);
    EXPECT_EQ(stream_gets(&s, line, sizeof line), 0u);
    EXPECT_EQ(stream_getc(&s), -1);
    EXPECT_FALSE(stream_failed(&s));
    char rest[16];
    // Exactly the 5 bytes of "later" are left: "hidden" had already gone into the stream's buffer
    // with the first fill.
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
    // Zero can only mean the end or a failure, as an empty line still gives its LF and so a length
    // of 1.
    for (unsigned n; (n = stream_gets(&s, line, sizeof line)) > 0;) {
        EXPECT_EQ(line[n], '\0');
        // The piece is taken by its length, because the line with the NUL would be cut short as a
        // C string.
        pieces.emplace_back(line, n);
    }
    // A piece has room for 249 characters. The 300 x's split into 249 and 51 plus LF; the 249 y's
    // fill a piece and leave their LF alone in the next; 248 z's and their LF just fit.
    const std::vector<std::string> expected = {
        std::string(249, 'x'), std::string(51, 'x') + "\n", exact,  "\n",
        shorter + "\n",        std::string("a\0b\n", 4),    "tail",
    };
    EXPECT_EQ(pieces, expected);
    EXPECT_FALSE(stream_failed(&s));
    EXPECT_TRUE(stream_close(&s));
}

TEST_F(StreamTest, FailedReadEndsTheStream)
{
    std::string p = write_file("w.txt", "abc");
    // Reading a write-only descriptor fails whatever rights the user has.
    int fd = open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    unsigned char buf[8];
    Stream s;
    stream_attach(&s, fd, false, buf, sizeof buf);
    char line[8];
    // A failed read looks like the end of the text here; only stream_failed tells the two apart.
    EXPECT_EQ(stream_gets(&s, line, sizeof line), 0u);
    EXPECT_TRUE(stream_failed(&s));
    EXPECT_EQ(stream_getc(&s), -1);
    EXPECT_FALSE(stream_close(&s));
}

TEST_F(StreamTest, WritingTurnsLineEndsIntoPairsAtEveryBufferSize)
{
    // Each LF gets a CR even if one is already there, so "cr\r\n" is stored as "cr\r\r\n". A lone
    // CR, a NUL and a Ctrl-Z go out unchanged, and no Ctrl-Z is added at the end.
    const TextCase cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n", "\n\n"},
        {"cr\r\r\nkept\r", "cr\r\nkept\r"},
        {"no end", "no end"},
        {std::string("\0\r\n\x1a", 4), std::string("\0\n\x1a", 3)},
    };
    // With size 1 a CR and its LF can never be in the buffer together.
    for (const TextCase &c : cases)
        for (unsigned size = 1; size <= 5; size++) {
            // The same file is used every round, so stream_create must also discard the longer
            // contents of an earlier case.
            std::string p = path("out.txt");
            std::vector<unsigned char> buf(size);
            Stream s;
            ASSERT_TRUE(stream_create(&s, p.c_str(), buf.data(), size));
            EXPECT_TRUE(stream_write(&s, c.text.data(), static_cast<unsigned>(c.text.size())));
            EXPECT_TRUE(stream_close(&s));
            EXPECT_EQ(read_file(p), c.raw) << "text [" << c.text << "] buffer " << size;
        }
}

// Formatted text gets a CR before each LF, from the format and from the texts
// alike, at every buffer size, none and a single byte included.
TEST_F(StreamTest, PrintfTurnsLineEndsIntoPairsAtEveryBufferSize)
{
    for (unsigned size = 0; size <= 12; size++) {
        std::string p = path("out.txt");
        std::vector<unsigned char> buf(size + 1);
        Stream s;
        ASSERT_TRUE(stream_create(&s, p.c_str(), buf.data(), size));
        EXPECT_TRUE(stream_printf(&s, "%s|%-6s|%d\n", "a\nb\n\n", "\n", -5));
        EXPECT_TRUE(stream_printf(&s, "\n\r%5u%%\n", 42u));
        EXPECT_TRUE(stream_write(&s, "x\ny", 3));
        EXPECT_TRUE(stream_printf(&s, "%s\n", "End."));
        EXPECT_TRUE(stream_close(&s));
        EXPECT_EQ(read_file(p), "a\r\nb\r\n\r\n|\r\n     |-5\r\n\r\n\r   42%\r\nx\r\nyEnd.\r\n")
            << "buffer " << size;
    }
}

TEST_F(StreamTest, PrintfHasNoLineLimit)
{
    std::string p = path("long.txt");
    unsigned char buf[16];
    Stream s;
    ASSERT_TRUE(stream_create(&s, p.c_str(), buf, sizeof buf));
    // The argument is far larger than the 16-byte buffer, so the formatted text has to go out in
    // many parts. The LF in the format becomes a pair too.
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
    // Two bytes fit into the buffer of 4, so this succeeds without touching the descriptor; the
    // error first appears at the flush.
    EXPECT_TRUE(stream_write(&s, "ab", 2));
    EXPECT_FALSE(stream_flush(&s));
    // These bytes would fit as well, but after a failure nothing more is accepted.
    EXPECT_FALSE(stream_write(&s, "cd", 2));
    EXPECT_FALSE(stream_printf(&s, "%s", "ef"));
    EXPECT_FALSE(stream_close(&s));
    EXPECT_EQ(read_file(p), "");
}

TEST_F(StreamTest, FullDeviceFailsTheClose)
{
    unsigned char buf[64];
    Stream s;
    // This device opens normally but fails every write for lack of space.
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    stream_attach(&s, fd, true, buf, sizeof buf);
    // The text waits in the buffer, so the close makes the first real write, and its result is the
    // only sign of the loss.
    EXPECT_TRUE(stream_write(&s, "x\n", 2));
    EXPECT_FALSE(stream_close(&s));
}

// A device keeps nothing of what is written: it is not created as an output file.
TEST_F(StreamTest, CreateRefusesADevice)
{
    unsigned char buf[64];
    Stream s;
    // The refusal has to come at creation: /dev/null accepts every write, so no later call would
    // report that the output is gone.
    EXPECT_FALSE(stream_create(&s, "/dev/full", buf, sizeof buf));
    EXPECT_FALSE(stream_create(&s, "/dev/null", buf, sizeof buf));
}

// A line put together in the stream's buffer gets its CR before each LF; where the
// room behind the buffered text is short, the buffer is written out first.
TEST_F(StreamTest, CommitTurnsLineEndsIntoCrLf)
{
    std::string p = path("OUT.TXT");
    unsigned char buf[16];
    Stream s;
    ASSERT_TRUE(stream_create(&s, p.c_str(), buf, sizeof buf));
    const char *lines[] = {"ab\n", "no line end", "\n\n", "x\r\ny\n", "1234567\n"};
    std::string want;
    for (const char *line : lines) {
        unsigned n = static_cast<unsigned>(strlen(line));
        // The line is built directly in the buffer and counts as written only once it is
        // committed. The place moves as text is added or written out, so each line asks for a new
        // pointer.
        char *room = stream_reserve(&s, 8);
        memcpy(room, line, n);
        stream_commit(&s, n);
        // The expected text is built byte by byte, independent of any CR already present:
        // "x\r\ny\n" becomes "x\r\r\ny\r\n".
        for (unsigned i = 0; i < n; i++)
            want += line[i] == '\n' ? std::string("\r\n") : std::string(1, line[i]);
    }
    ASSERT_TRUE(stream_close(&s));
    EXPECT_EQ(read_file(p), want);
}

// A line whose one LF is its end gets its CR without being searched, also where
// the room behind the buffered text holds no more than the line and its CR.
TEST_F(StreamTest, CommitLineEndsTheLineWithCrLf)
{
    std::string p = path("OUT.TXT");
    unsigned char buf[16];
    Stream s;
    ASSERT_TRUE(stream_create(&s, p.c_str(), buf, sizeof buf));
    std::string want;
    for (const char *line : {"ab\n", "12345\n", "\n", "1234567\n", "x\r\n", "1234567\n"}) {
        unsigned n = static_cast<unsigned>(strlen(line));
        char *room = stream_reserve(&s, 8);
        memcpy(room, line, n);
        stream_commit_line(&s, n);
        // Only the final LF is replaced, so the CR in "x\r\n" stays and the file holds "x\r\r\n".
        want += std::string(line, n - 1) + "\r\n";
    }
    ASSERT_TRUE(stream_close(&s));
    EXPECT_EQ(read_file(p), want);
}

} // namespace

// Bytes copied from a view of a file that may shrink wait in standard output's
// buffer for the check: those put in since the last check that passed are
// dropped when it fails, and so is all put in after, until the checks end.
TEST_F(StreamTest, CheckedWritesDropWhatFailsTheCheck)
{
    std::string p = path("stdout.out");
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    unsigned char buf[512];
    stream_attach(&std_out, fd, true, buf, sizeof buf);
    struct Answer {
        bool holds;
        int asked;
        std::string bytes; // those the check was last asked for
    } answer = {true, 0, ""};
    auto check = [](void *ctx, const unsigned char *bytes, unsigned n) {
        Answer *a = static_cast<Answer *>(ctx);
        a->asked++;
        a->bytes.assign(reinterpret_cast<const char *>(bytes), n);
        return a->holds;
    };
    ASSERT_TRUE(out_write("head", 4)); // before the checks: never dropped
    out_check_writes(check, &answer);
    EXPECT_TRUE(out_write(std::string(300, 'a').data(), 300));
    EXPECT_EQ(answer.asked, 0);
    EXPECT_TRUE(out_write(std::string(300, 'b').data(), 300)); // fills the buffer: asked
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.bytes, std::string(300, 'a') + std::string(208, 'b'));
    answer.holds = false;
    EXPECT_FALSE(out_write(std::string(600, 'c').data(), 600)); // fills it again: fails
    EXPECT_EQ(answer.asked, 2);
    EXPECT_FALSE(out_write("d", 1));
    EXPECT_FALSE(out_end_checks());
    EXPECT_EQ(answer.asked, 2); // the failure holds to the end without asking again
    EXPECT_TRUE(out_write("tail", 4));
    EXPECT_TRUE(stream_flush(&std_out));
    close(fd);
    EXPECT_EQ(read_file(p), "head" + std::string(300, 'a') + std::string(208, 'b') + "tail");

    // The bytes still held at the end are checked there.
    fd = open(p.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    stream_attach(&std_out, fd, true, buf, sizeof buf);
    answer = {true, 0, ""};
    out_check_writes(check, &answer);
    EXPECT_TRUE(out_write("kept", 4));
    EXPECT_TRUE(out_end_checks());
    out_check_writes(check, &answer);
    EXPECT_TRUE(out_write("cut", 3));
    answer.holds = false;
    EXPECT_FALSE(out_end_checks());
    EXPECT_EQ(answer.asked, 2);
    EXPECT_TRUE(stream_flush(&std_out));
    close(fd);
    EXPECT_EQ(read_file(p), "kept");
}
