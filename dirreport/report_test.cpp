// report_test.cpp - unit tests of the host report file's name and the record pass's failures.
#include "report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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
    EXPECT_EQ(name_for("a\x01\x1F\x7F" "b\tc\r\n"), "a___b_c__.MHS");
}

TEST(ReportFileName, HoldsTheLongestHostName)
{
    std::string longest(HOST_NAME_SIZE - 1, 'H');
    EXPECT_EQ(name_for(longest), longest + ".MHS");
}

struct PassRun {
    int status;
    std::string console;
};

std::string temp_path(const char *name)
{
    return ::testing::TempDir() + "dirreport_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string read_back(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the record pass with standard output in a file.
PassRun run_pass(int netdir, Stream *report, Stream *users)
{
    std::string console_path = temp_path("console");
    static unsigned char console_buf[256];
    int console = sys_create(console_path.c_str());
    EXPECT_NE(console, NO_HANDLE);
    stream_attach(&std_out, console, true, console_buf, sizeof console_buf);
    PassRun run;
    run.status = record_pass(netdir, "MHS\\NETDIR.TAB", "Unknown", report, "HUB.MHS", users);
    EXPECT_TRUE(stream_flush(&std_out));
    sys_close(console);
    run.console = read_back(console_path);
    return run;
}

TEST(RecordPass, ReportsAFailedRead)
{
    // A handle open for writing only rewinds but cannot be read.
    int netdir = sys_create(temp_path("NETDIR.TAB").c_str());
    ASSERT_NE(netdir, NO_HANDLE);
    Stream report, users;
    unsigned char report_buf[64], users_buf[64];
    ASSERT_TRUE(
        stream_create(&report, temp_path("HUB.MHS").c_str(), report_buf, sizeof report_buf));
    ASSERT_TRUE(stream_create(&users, temp_path("LM.NEW").c_str(), users_buf, sizeof users_buf));
    PassRun run = run_pass(netdir, &report, &users);
    EXPECT_EQ(run.status, STATUS_FAILED);
    EXPECT_EQ(run.console, "Error: Could not read MHS\\NETDIR.TAB\r\n");
    stream_close(&report);
    stream_close(&users);
    sys_close(netdir);
}

TEST(RecordPass, ReportsAFailedWriteAtTheRecordThatMetIt)
{
    std::string record(RECORD_SIZE, '\0');
    record.replace(HOST_NAME, 3, "HUB");
    std::string netdir_path = temp_path("NETDIR.TAB");
    std::ofstream(netdir_path, std::ios::binary) << record << record;
    int netdir = netdir_open(netdir_path.c_str());
    ASSERT_NE(netdir, NO_HANDLE);
    // Unbuffered streams on a handle open for reading only: the first write fails.
    Stream report, users;
    stream_attach(&report, netdir_open(netdir_path.c_str()), true, nullptr, 0);
    unsigned char users_buf[64];
    ASSERT_TRUE(stream_create(&users, temp_path("LM.NEW").c_str(), users_buf, sizeof users_buf));
    PassRun run = run_pass(netdir, &report, &users);
    EXPECT_EQ(run.status, STATUS_REPORT_FILE);
    EXPECT_EQ(run.console, "HostName    : HUB\r\nError: Could not write HUB.MHS\r\n");
    sys_close(report.handle);
    stream_close(&users);
    sys_close(netdir);
}

} // namespace
