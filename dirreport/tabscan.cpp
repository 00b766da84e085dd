// tabscan.cpp - TABSCAN: a quick report on the MHS directory file NETDIR.TAB.
#include "buffer_sizes.h"
#include "bytes.h"
#include "netdir.h"
#include "platform.h"
#include "program.h"
#include "report.h"
#include "status.h"
#include "stream.h"

namespace {

// NETDIR.TAB under the MHS root; MV names the root, backslash included.
const char NETDIR_PATH[] = "MHS\\MAIL\\PUBLIC\\NETDIR.TAB";

// As long as the platform opens paths (buffer_sizes.h).
char path[NETDIR_PATH_SIZE];
char host_name[HOST_NAME_SIZE];
char report_name[REPORT_NAME_SIZE];

// Both output streams stay in place until they are closed or the run ends.
unsigned char report_buf[OUTPUT_FILE_BUFFER_SIZE];
unsigned char users_buf[OUTPUT_FILE_BUFFER_SIZE];
Stream report;
Stream users;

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
    out_printf("Error: Could not open %s%s\n", mv, NETDIR_PATH);
    out_printf("Perhaps, there is insufficient security to access.\n");
    return STATUS_FAILED;
}

} // namespace

int tool_main(int argc, char **argv)
{
    // The console only shows progress; the files are the work, and are finished
    // whatever becomes of standard output: what it cannot take is dropped.
    mem_copy(host_name, "Unknown", sizeof "Unknown");
    if (wants_usage(argc, argv))
        return show_usage();

    const char *mv = sys_getenv("MV");
    if (mv == nullptr) {
        out_printf("Error: Environment variable MV is not defined.\n");
        out_printf("You must set this first.\n");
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

    DirectoryRecord first;
    if (netdir_read(netdir, &first) != static_cast<int>(RECORD_SIZE)) {
        out_printf("Error: %s is corrupted\n", path);
        return STATUS_FAILED;
    }
    if (record_type(&first) == HOST_RECORD) {
        const char *first_host = field_text(&first, HOST_NAME);
        mem_copy(host_name, first_host, str_len(first_host) + 1);
    }

    if (!stream_create(&users, "LM.NEW", users_buf, sizeof users_buf)) {
        out_printf("Error: Could not open LM.NEW\n");
        return STATUS_FAILED;
    }
    report_file_name(host_name, report_name);
    if (!stream_create(&report, report_name, report_buf, sizeof report_buf)) {
        out_printf("Error: Could not open %s\n", report_name);
        return STATUS_REPORT_FILE;
    }

    int status = record_pass(netdir, path, host_name, &report, report_name, &users);
    if (status != STATUS_DONE)
        return status;
    netdir_close(netdir);
    if (!stream_close(&users))
        return write_failed("LM.NEW", STATUS_FAILED);
    if (!stream_close(&report))
        return write_failed(report_name, STATUS_REPORT_FILE);
    out_printf("End.\n");
    return STATUS_DONE;
}

int tool_stdout_failed(int status)
{
    err_printf("Error: Could not write standard output\n");
    // A failure of the files keeps its status, for IF ERRORLEVEL.
    return status == STATUS_DONE || status == STATUS_USAGE ? STATUS_NO_STDOUT : status;
}
