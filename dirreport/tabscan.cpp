// tabscan.cpp - TABSCAN: a quick report on the MHS directory file NETDIR.TAB.
#include "buffer_sizes.h"
#include "bytes.h"
#include "netdir.h"
#include "platform.h"
#include "report.h"
#include "status.h"
#include "stream.h"
#include "tool.h"

namespace {

// NETDIR.TAB under the MHS root; MV names the root, backslash included.
const char NETDIR_PATH[] = "MHS\\MAIL\\PUBLIC\\NETDIR.TAB";

// As long as the system opens paths (buffer_sizes.h).
char path[NETDIR_PATH_SIZE];
char host_name[HOST_NAME_SIZE];
char report_name[REPORT_NAME_SIZE];

// Both output streams stay in place until they are closed or the run ends.
static_assert(OUTPUT_FILE_BUFFER_SIZE >= PASS_BUFFER_SIZE);
unsigned char report_buf[OUTPUT_FILE_BUFFER_SIZE];
unsigned char users_buf[OUTPUT_FILE_BUFFER_SIZE];
Stream report;
Stream users;

// Prints a message line holding up to two texts. The console only shows progress,
// so a message that standard output cannot take (it has failed, or its reader has
// gone) goes to standard error instead: a file's failure is not lost with it.
void message(const char *line, const char *a = "", const char *b = "")
{
    if (!out_printf(line, a, b) || !stream_flush(&std_out))
        err_printf(line, a, b);
}

int show_usage()
{
    out_printf("%s\n\n", "TABSCAN " TOOLS_VERSION "  Report on the MHS directory file NETDIR.TAB");
    out_printf("TABSCAN  Create a quick report file on the MHS NetDir.Tab file\n");
    out_printf("syntax:  TABSCAN\n");
    out_printf("Reads MV environment variable to find MHS subdirectory.\n");
    out_printf("Outputs the configuration info to  MHSHostName.MHS\n");
    out_printf("Creates a LM.NEW which is a list of all Local/Remote users for adding\n");
    out_printf("  to Futurus's LiteMail LM.REM  file format.\n");
    out_printf("  Note: Will add users to LM.REM, if their FullName starts with a -.\n");
    return STATUS_USAGE;
}

bool wants_usage(int argc, char **argv)
{
    if (argc < 2)
        return false;
    char c = argv[1][0];
    return c == '/' || c == '?' || c == '-';
}

// The path is shown as built, also when it is too long to be held and opened.
int open_failed(const char *mv)
{
    message("Error: Could not open %s%s\n", mv, NETDIR_PATH);
    message("Perhaps, there is insufficient security to access.\n");
    return STATUS_FAILED;
}

int users_open_failed()
{
    message("Error: Could not open LM.NEW\n");
    return STATUS_FAILED;
}

int report_open_failed()
{
    message("Error: Could not open %s\n", report_name);
    return STATUS_REPORT_FILE;
}

} // namespace

int tool_main(int argc, char **argv)
{
    if (wants_usage(argc, argv))
        return show_usage();

    const char *mv = sys_getenv("MV");
    if (mv == nullptr) {
        message("Error: Environment variable MV is not defined.\n");
        message("You must set this first.\n");
        return STATUS_FAILED;
    }
    unsigned mv_len = str_len(mv);
    if (mv_len > NETDIR_PATH_SIZE - sizeof NETDIR_PATH)
        return open_failed(mv);
    mem_copy(path, mv, mv_len);
    mem_copy(path + mv_len, NETDIR_PATH, sizeof NETDIR_PATH);
    int netdir = netdir_open(path);
    if (netdir == NO_HANDLE)
        return open_failed(mv);

    // Read before any output file is touched, and handed to the pass again.
    bool failed;
    const unsigned char *first = netdir_first_record(netdir, &failed);
    if (first == nullptr) {
        message("Error: %s is corrupted\n", path);
        return STATUS_FAILED;
    }
    first_host_name(first, host_name);

    // Both outputs are taken for the run, and neither is emptied before both are
    // known to be neither NETDIR.TAB nor each other (through a link), nor another
    // run's: a failure to open either leaves every file as it was.
    if (!stream_take(&users, "LM.NEW", users_buf, sizeof users_buf) ||
        sys_same_file(users.handle, netdir))
        return users_open_failed();
    report_file_name(host_name, report_name);
    if (!stream_take(&report, report_name, report_buf, sizeof report_buf) ||
        sys_same_file(report.handle, netdir) || sys_same_file(report.handle, users.handle))
        return report_open_failed();
    if (!stream_empty(&users))
        return users_open_failed();
    if (!stream_empty(&report))
        return report_open_failed();

    PassEnd end = record_pass(netdir, host_name, &report, &users);
    netdir_close(netdir);
    // Both files are finished whatever became of the other, and every failure is
    // named; the run ends with the highest status among them (status.h).
    int status = STATUS_DONE;
    if (end == PASS_READ_FAILED) {
        message("Error: Could not read %s\n", path);
        status = STATUS_FAILED;
    }
    if (!stream_close(&users)) {
        message("Error: Could not write LM.NEW\n");
        status = STATUS_FAILED;
    }
    if (!stream_close(&report)) {
        message("Error: Could not write %s\n", report_name);
        if (status < STATUS_REPORT_FILE)
            status = STATUS_REPORT_FILE;
    }
    if (status == STATUS_DONE)
        out_printf("End.\n");
    return status;
}

int tool_stdout_failed(int status)
{
    err_printf("Error: Could not write standard output\n");
    // A failure of the files keeps its status, for IF ERRORLEVEL.
    return status == STATUS_DONE || status == STATUS_USAGE ? STATUS_NO_STDOUT : status;
}
