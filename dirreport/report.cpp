// report.cpp - the record pass: host blocks and user lines, LM.NEW lines, console lines.
#include "report.h"

#include "bytes.h"
#include "format.h"
#include "status.h"

namespace {

// Each line is formatted whole into a buffer that holds the longest line the record
// layout allows, then written as one piece. A text field runs on to byte 127 at the
// latest (longest_text: UserName 127, FullName 118, Host 93, HostName 126, HostDesc
// 107), and the widths 8 and 25 only pad shorter texts, never cut longer ones.
// Each buffer holds its longest line and the zero byte behind it.
// Host report file: the longest line is a remote user's, 17 ("Remote UserName: ")
// + 127 + 8 ("  Full: ") + 118 + 8 ("  Host: ") + 93 + 1 (line end) = 372 characters.
constexpr unsigned REPORT_LINE_SIZE = 17 + longest_text(USER_NAME) + 8 +
                                      longest_text(FULL_NAME) + 8 +
                                      longest_text(USER_HOST) + 1 + 1;
// The other report lines are shorter: a local user's 17 + 127 + 8 + 118 + 1, the
// longest host block line, HostName's, 13 + 126 + 1.
static_assert(17 + longest_text(USER_NAME) + 8 + longest_text(FULL_NAME) + 1 < REPORT_LINE_SIZE);
static_assert(13 + longest_text(HOST_NAME) + 1 < REPORT_LINE_SIZE);
// LM.NEW: UserName + ", " + FullName + ": " + UserName + "@" + the current host name
// + line end = 127 + 2 + 118 + 2 + 127 + 1 + 126 + 1 = 504 characters.
constexpr unsigned USER_LINE_SIZE = longest_text(USER_NAME) + 2 + longest_text(FULL_NAME) + 2 +
                                    longest_text(USER_NAME) + 1 + (HOST_NAME_SIZE - 1) + 1 + 1;

char report_line[REPORT_LINE_SIZE];
char user_line[USER_LINE_SIZE];

void put_text(Stream *s, const char *text)
{
    stream_write(s, text, str_len(text));
}

const char *host_type_word(unsigned host_type)
{
    switch (host_type) {
    case 0:
        return "Allows Dial Out\n";
    case 1:
        return "Just Dial In\n";
    case 2:
        return "Non-Routing\n";
    default:
        return "Unknown\n";
    }
}

void write_host_block(Stream *report, const DirectoryRecord *r)
{
    char *line = report_line;
    const unsigned size = sizeof report_line;
    unsigned n = format_buf(line, size, "HostName   : %s\n", field_text(r, HOST_NAME));
    stream_write(report, line, n);
    n = format_buf(line, size, "HostDesc   : %s\n", field_text(r, HOST_DESC));
    stream_write(report, line, n);
    n = format_buf(line, size, "WorkGroup  : %s\n", field_text(r, WORK_GROUP));
    stream_write(report, line, n);
    n = format_buf(line, size, "HostSerial : %s\n", field_text(r, HOST_SERIAL));
    stream_write(report, line, n);
    n = format_buf(line, size, "SMF Version: %d\n", field_s8(r, SMF_VERSION));
    stream_write(report, line, n);
    n = format_buf(line, size, "PrimaryHub : %s\n", field_text(r, PRIMARY_HUB));
    stream_write(report, line, n);
    put_text(report, "PassThruHub: ");
    put_text(report, field_u8(r, PASS_THRU_HUB) == 0 ? "Yes\n" : "No\n");
    put_text(report, "Host Type  : ");
    put_text(report, host_type_word(field_u8(r, HOST_TYPE)));
    n = format_buf(line, size, "Modem Type : %s\n", field_text(r, MODEM_TYPE));
    stream_write(report, line, n);
    n = format_buf(line, size, "Modem Port : %d\n", field_s16(r, MODEM_PORT));
    stream_write(report, line, n);
    n = format_buf(line, size, "Modem Speed: %u\n", field_u16(r, MODEM_SPEED));
    stream_write(report, line, n);
}

void write_user(Stream *report, Stream *users, const DirectoryRecord *r, const char *host_name)
{
    const char *user = field_text(r, USER_NAME);
    const char *full = field_text(r, FULL_NAME);
    unsigned n;
    if (record_type(r) == LOCAL_USER_RECORD)
        n = format_buf(report_line, sizeof report_line, "Local  UserName: %-8s  Full: %-25s\n",
                       user, full);
    else
        n = format_buf(report_line, sizeof report_line,
                       "Remote UserName: %-8s  Full: %-25s  Host: %s\n", user, full,
                       field_text(r, USER_HOST));
    stream_write(report, report_line, n);
    // A FullName that begins with a minus sign keeps the user out of LM.NEW.
    if (full[0] != '-')
        stream_write(users, user_line,
                     format_buf(user_line, sizeof user_line, "%s, %s: %s@%s\n", user, full, user,
                                host_name));
}

void copy_host_name(char *dst, const char *host_name)
{
    mem_copy(dst, host_name, str_len(host_name) + 1);
}

int read_failed(const char *path)
{
    out_printf("Error: Could not read %s\n", path);
    return STATUS_FAILED;
}

} // namespace

void report_file_name(const char *host_name, char *name)
{
    unsigned n = 0;
    for (; host_name[n] != 0; n++) {
        unsigned char c = static_cast<unsigned char>(host_name[n]);
        bool unsafe = c == '/' || c == '\\' || c == ':' || c < 32 || c == 127;
        name[n] = unsafe ? '_' : host_name[n];
    }
    mem_copy(name + n, ".MHS", 5);
}

int write_failed(const char *name, int status)
{
    out_printf("Error: Could not write %s\n", name);
    return status;
}

int record_pass(int netdir, const char *path, const char *host_name, Stream *report,
                const char *report_name, Stream *users)
{
    // Kept whole: a damaged record may carry a HostName of up to 126 characters.
    char current[HOST_NAME_SIZE];
    copy_host_name(current, host_name);
    if (!netdir_rewind(netdir))
        return read_failed(path);
    DirectoryRecord r;
    int got;
    while ((got = netdir_read(netdir, &r)) == static_cast<int>(RECORD_SIZE)) {
        switch (record_type(&r)) {
        case HOST_RECORD:
            out_printf("HostName    : %s\n", field_text(&r, HOST_NAME));
            write_host_block(report, &r);
            copy_host_name(current, field_text(&r, HOST_NAME));
            break;
        case LOCAL_USER_RECORD:
        case REMOTE_USER_RECORD:
            write_user(report, users, &r, current);
            break;
        default:
            break;
        }
        if (report->failed)
            return write_failed(report_name, STATUS_REPORT_FILE);
        if (users->failed)
            return write_failed("LM.NEW", STATUS_FAILED);
    }
    // A trailing piece shorter than a record ends the pass without a message.
    if (got < 0)
        return read_failed(path);
    return STATUS_DONE;
}
