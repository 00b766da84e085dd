// report_test.cpp - unit tests of the host report file's name, the user lines and the record pass's failures.
#include "report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture_output.h"
#include "platform.h"
#include "status.h"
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

std::string with_line_ends(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct PassRun {
    int status;
    std::string console;
};

class RecordPass : public ScratchTest {
  protected:
    // Runs the record pass with standard output in a file.
    PassRun run_pass(int netdir, Stream *report, Stream *users, const char *host_name = "Unknown")
    {
        capture_output();
        PassRun run;
        run.status = record_pass(netdir, "MHS\\NETDIR.TAB", host_name, report, "HUB.MHS", users);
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
            DirectoryRecord r;
            r.bytes[0] =
                static_cast<unsigned char>(random() % 2 ? LOCAL_USER_RECORD : REMOTE_USER_RECORD);
            // Zero bytes now rare, now frequent, so that texts are short and long.
            unsigned zero_odds = 2 + static_cast<unsigned>(random() % 60);
            bool no_lf = random() % 2 == 0;
            for (unsigned j = 1; j < RECORD_SIZE; j++) {
                char c = alphabet[random() % alphabet.size()];
                if (no_lf && c == '\n')
                    c = 'z';
                r.bytes[j] = static_cast<unsigned char>(random() % zero_odds == 0 ? 0 : c);
            }
            r.bytes[RECORD_SIZE] = 0;
            netdir_data.append(reinterpret_cast<const char *>(r.bytes), RECORD_SIZE);
            const char *user = field_text(&r, USER_NAME);
            const char *full = field_text(&r, FULL_NAME);
            if (record_type(&r) == LOCAL_USER_RECORD)
                report_text += printf_line("Local  UserName: %-8s  Full: %-25s\n", user, full);
            else
                report_text += printf_line("Remote UserName: %-8s  Full: %-25s  Host: %s\n", user,
                                           full, field_text(&r, USER_HOST));
            if (full[0] != '-')
                users_text += printf_line("%s, %s: %s@%s\n", user, full, user, host_name);
        }
        std::string netdir_path = write_file("NETDIR.TAB", netdir_data);
        // From the smallest buffer that takes the longest line with its CRs.
        for (unsigned size : {1074u, 1111u, 1500u, 4096u}) {
            int netdir = netdir_open(netdir_path.c_str());
            ASSERT_NE(netdir, NO_HANDLE);
            Stream report, users;
            std::vector<unsigned char> report_buf(size), users_buf(size);
            ASSERT_TRUE(stream_create(&report, path("HUB.MHS").c_str(), report_buf.data(), size));
            ASSERT_TRUE(stream_create(&users, path("LM.NEW").c_str(), users_buf.data(), size));
            PassRun run = run_pass(netdir, &report, &users, host_name);
            EXPECT_EQ(run.status, STATUS_DONE);
            EXPECT_TRUE(stream_close(&report));
            EXPECT_TRUE(stream_close(&users));
            netdir_close(netdir);
            EXPECT_EQ(read_file(path("HUB.MHS")), with_line_ends(report_text)) << size;
            EXPECT_EQ(read_file(path("LM.NEW")), with_line_ends(users_text)) << size;
        }
    }
};

TEST_F(RecordPass, ReportsAFailedRead)
{
    // A handle open for writing only rewinds but cannot be read.
    int netdir = sys_create(path("NETDIR.TAB").c_str());
    ASSERT_NE(netdir, NO_HANDLE);
    Stream report, users;
    unsigned char report_buf[64], users_buf[64];
    ASSERT_TRUE(stream_create(&report, path("HUB.MHS").c_str(), report_buf, sizeof report_buf));
    ASSERT_TRUE(stream_create(&users, path("LM.NEW").c_str(), users_buf, sizeof users_buf));
    PassRun run = run_pass(netdir, &report, &users);
    EXPECT_EQ(run.status, STATUS_FAILED);
    EXPECT_EQ(run.console, "Error: Could not read MHS\\NETDIR.TAB\r\n");
    stream_close(&report);
    stream_close(&users);
    sys_close(netdir);
}

TEST_F(RecordPass, ReportsAFailedWriteAtTheRecordThatMetIt)
{
    std::string record(RECORD_SIZE, '\0');
    record.replace(HOST_NAME, 3, "HUB");
    std::string netdir_path = write_file("NETDIR.TAB", record + record);
    int netdir = netdir_open(netdir_path.c_str());
    ASSERT_NE(netdir, NO_HANDLE);
    // Unbuffered streams on a handle open for reading only: the first write fails.
    Stream report, users;
    stream_attach(&report, netdir_open(netdir_path.c_str()), true, nullptr, 0);
    unsigned char users_buf[64];
    ASSERT_TRUE(stream_create(&users, path("LM.NEW").c_str(), users_buf, sizeof users_buf));
    PassRun run = run_pass(netdir, &report, &users);
    EXPECT_EQ(run.status, STATUS_REPORT_FILE);
    EXPECT_EQ(run.console, "HostName    : HUB\r\nError: Could not write HUB.MHS\r\n");
    sys_close(report.handle);
    stream_close(&users);
    sys_close(netdir);
}

// The user lines are put together by hand, from records where they lie in the
// reader's block; the C library's printf with the lines' formats is the reference.
// Random records over an alphabet give texts of every length up to the end of the
// record, LFs in any field or behind its zero byte, CRs and minus signs, and output
// buffers of several sizes end their blocks anywhere in a line's CRs.
TEST_F(RecordPass, UserLinesAreTheFormattedLines)
{
    expect_formatted_lines("Ab -\n\r\x1a\xe9", 20261222);
}

// Texts are measured several bytes at once: bytes one above zero or above LF, and
// bytes with the top bit set, next to a text's zero byte or its LFs, must neither
// end a text early nor hide or invent an LF.
TEST_F(RecordPass, UserLinesNextToBytesThatAWordSearchCouldMistake)
{
    expect_formatted_lines(std::string("\x01\x0b\n\x80\x81\x8a\xff\x7f\x09x", 10), 20261224);
}

} // namespace
