// report_test.cpp - unit tests of the report file's name, the user lines and the end of the pass.
#include "report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture_output.h"
#include "dos_written.h"
#include "platform.h"
#include "stream.h"

namespace {

std::string name_for(const std::string &host_name)
{
    char name[REPORT_NAME_SIZE];
    report_file_name(host_name.c_str(), name);
    return name;
}

TEST(ReportFileName, KeepsAnOrdinaryName)
{
    EXPECT_EQ(name_for("Unknown"), "Unknown.MHS");
    EXPECT_EQ(name_for("MAIN-HUB 2.x"), "MAIN-HUB 2.x.MHS");
    EXPECT_EQ(name_for(""), ".MHS");
    EXPECT_EQ(name_for("\x80\xE9\xFF"), "\x80\xE9\xFF.MHS");
}

TEST(ReportFileName, ReplacesWhatCouldLeaveTheCurrentDirectory)
{
    EXPECT_EQ(name_for("../etc/x"), ".._etc_x.MHS");
    EXPECT_EQ(name_for("..\\C:\\AUTOEXEC"), ".._C__AUTOEXEC.MHS");
    EXPECT_EQ(name_for("a\x01\x1F\x7F"
                       "b\tc\r\n"),
              "a___b_c__.MHS");
}

TEST(ReportFileName, HoldsTheLongestHostName)
{
    std::string longest(HOST_NAME_SIZE - 1, 'H');
    EXPECT_EQ(name_for(longest), longest + ".MHS");
}

std::string printf_line(const char *fmt, ...) FORMAT_CHECK(1, 2);

std::string printf_line(const char *fmt, ...)
{
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    return std::string(line, static_cast<size_t>(n));
}

// A text field as the record layout defines it, for the C library's printf: from
// its offset up to the first zero byte, at the latest the end of the record.
std::string text_at(const std::string &record, unsigned offset)
{
    std::string s = record.substr(offset);
    return s.substr(0, s.find('\0'));
}

struct PassRun {
    PassEnd end;
    std::string console;
};

class RecordPass : public ScratchTest {
  protected:
    // Runs the record pass with standard output in a file.
    PassRun run_pass(int netdir, Stream *report, Stream *users, const char *host_name = "Unknown")
    {
        capture_output();
        PassRun run;
        run.end = record_pass(netdir, host_name, report, users);
        run.console = captured();
        return run;
    }

    // The user lines of random records over alphabet (UserLinesAreTheFormattedLines).
    void expect_formatted_lines(const std::string &alphabet, unsigned seed)
    {
        std::mt19937 random(seed);
        std::string netdir_data, report_text, users_text;
        const char *host_name = "H\nX";
        for (int i = 0; i < 3000; i++) {
            std::string r(RECORD_SIZE, '\0');
            bool local = random() % 2;
            r[0] = static_cast<char>(local ? LOCAL_USER_RECORD : REMOTE_USER_RECORD);
            // Zero bytes now rare, now frequent, so that texts are short and long.
            unsigned zero_odds = 2 + static_cast<unsigned>(random() % 60);
            bool no_lf = random() % 2 == 0;
            for (unsigned j = 1; j < RECORD_SIZE; j++) {
                char c = alphabet[random() % alphabet.size()];
                if (no_lf && c == '\n')
                    c = 'z';
                r[j] = random() % zero_odds == 0 ? '\0' : c;
            }
            netdir_data += r;
            std::string user = text_at(r, USER_NAME), full = text_at(r, FULL_NAME);
            if (local)
                report_text +=
                    printf_line("Local  UserName: %-8s  Full: %-25s\n", user.c_str(), full.c_str());
            else
                report_text +=
                    printf_line("Remote UserName: %-8s  Full: %-25s  Host: %s\n", user.c_str(),
                                full.c_str(), text_at(r, USER_HOST).c_str());
            if (full[0] != '-')
                users_text += printf_line("%s, %s: %s@%s\n", user.c_str(), full.c_str(),
                                          user.c_str(), host_name);
        }
        std::string netdir_path = write_file("NETDIR.TAB", netdir_data);
        // From the least buffer that takes every line to one that takes thousands:
        // small ones often have to move a line with LFs to make room for its CRs.
        for (unsigned size : {PASS_BUFFER_SIZE, PASS_BUFFER_SIZE + 61, 4096u, 131072u}) {
            int netdir = netdir_open(netdir_path.c_str());
            ASSERT_NE(netdir, NO_HANDLE);
            Stream report, users;
            std::vector<unsigned char> report_buf(size), users_buf(size);
            ASSERT_TRUE(stream_create(&report, path("HUB.MHS").c_str(), report_buf.data(), size));
            ASSERT_TRUE(stream_create(&users, path("LM.NEW").c_str(), users_buf.data(), size));
            PassRun run = run_pass(netdir, &report, &users, host_name);
            EXPECT_EQ(run.end, PASS_DONE);
            EXPECT_EQ(run.console, "");
            EXPECT_TRUE(stream_close(&report));
            EXPECT_TRUE(stream_close(&users));
            netdir_close(netdir);
            EXPECT_EQ(read_file(path("HUB.MHS")), naive_dos_written(report_text)) << size;
            EXPECT_EQ(read_file(path("LM.NEW")), naive_dos_written(users_text)) << size;
        }
    }
};

TEST_F(RecordPass, TellsOfAFailedReadAndPrintsNothing)
{
    // A handle open for writing only cannot be read.
    int netdir = sys_create(path("NETDIR.TAB").c_str());
    ASSERT_NE(netdir, NO_HANDLE);
    Stream report, users;
    unsigned char report_buf[PASS_BUFFER_SIZE], users_buf[PASS_BUFFER_SIZE];
    ASSERT_TRUE(stream_create(&report, path("HUB.MHS").c_str(), report_buf, sizeof report_buf));
    ASSERT_TRUE(stream_create(&users, path("LM.NEW").c_str(), users_buf, sizeof users_buf));
    PassRun run = run_pass(netdir, &report, &users);
    EXPECT_EQ(run.end, PASS_READ_FAILED);
    EXPECT_EQ(run.console, "");
    stream_close(&report);
    stream_close(&users);
    netdir_close(netdir);
}

// One stream on a handle open for reading only, with the least buffer: its first
// write out fails, when the users behind the first host record have filled it, and
// the pass stops there, whichever of the two files failed.
TEST_F(RecordPass, StopsAtTheRecordThatMetAFailedWrite)
{
    std::string hub(RECORD_SIZE, '\0');
    hub.replace(HOST_NAME, 3, "HUB");
    std::string far = hub;
    far.replace(HOST_NAME, 3, "FAR");
    // A report line of 152 characters and an LM.NEW line of 133.
    std::string ann(RECORD_SIZE, 'n');
    ann[0] = static_cast<char>(LOCAL_USER_RECORD);
    ann.replace(USER_NAME, 4, std::string("ANN\0", 4));
    std::string tab = hub;
    for (int i = 0; i < 8; i++)
        tab += ann;
    std::string netdir_path = write_file("NETDIR.TAB", tab + far);
    for (bool users_fail : {false, true}) {
        int netdir = netdir_open(netdir_path.c_str());
        ASSERT_NE(netdir, NO_HANDLE);
        std::vector<unsigned char> good_buf(65536), failing_buf(PASS_BUFFER_SIZE);
        Stream good, failing;
        ASSERT_TRUE(stream_create(&good, path("good.txt").c_str(), good_buf.data(),
                                  static_cast<unsigned>(good_buf.size())));
        stream_attach(&failing, sys_open_read(netdir_path.c_str()), true, failing_buf.data(),
                      PASS_BUFFER_SIZE);
        PassRun run =
            users_fail ? run_pass(netdir, &good, &failing) : run_pass(netdir, &failing, &good);
        EXPECT_EQ(run.end, PASS_WRITE_FAILED) << users_fail;
        EXPECT_EQ(run.console, "HostName    : HUB\r\n") << users_fail;
        EXPECT_TRUE(stream_failed(&failing));
        EXPECT_FALSE(stream_close(&failing));
        EXPECT_TRUE(stream_close(&good));
        netdir_close(netdir);
    }
}

// The user lines are put together by hand, from records where they lie in the
// reader's block; the C library's printf with the lines' formats is the reference.
// Random records over an alphabet give texts of every length up to the end of the
// record, LFs in any field or behind its zero byte, CRs and minus signs.
TEST_F(RecordPass, UserLinesAreTheFormattedLines)
{
    expect_formatted_lines("Ab -\n\r\x1a\xe9", 20261222);
}

// Texts are measured several bytes at once: bytes one above zero, and bytes with
// the top bit set, next to a text's zero byte or its LFs, must neither end a text
// early nor run it on.
TEST_F(RecordPass, UserLinesNextToBytesThatAWordSearchCouldMistake)
{
    expect_formatted_lines(std::string("\x01\x0b\n\x80\x81\x8a\xff\x7f\x09x", 10), 20261224);
}

} // namespace
