// report.cpp - the record pass: host blocks and user lines, LM.NEW lines, console lines.
#include "report.h"

#include "bytes.h"

namespace {

// Each line is put together whole in its stream's buffer, which has room for the
// longest line the record layout allows, then taken in as one piece. A text field
// runs on to byte 127 at the latest (longest_text: UserName 127, FullName 118, Host
// 93, HostName 126), and the widths 8 and 25 only pad shorter texts, never cut
// longer ones.
// Host block: a label of 13 characters, a text and the line end.
constexpr unsigned HOST_LINE_SIZE = 13 + longest_text(HOST_NAME) + 1;
// Host report file: the longest user line is a remote user's, 17 ("Remote UserName: ")
// + 127 + 8 ("  Full: ") + 118 + 8 ("  Host: ") + 93 + 1 (line end) = 372 characters.
constexpr unsigned REPORT_LINE_SIZE =
    17 + longest_text(USER_NAME) + 8 + longest_text(FULL_NAME) + 8 + longest_text(USER_HOST) + 1;
// A local user's line is shorter: 17 + 127 + 8 + 118 + 1.
static_assert(17 + longest_text(USER_NAME) + 8 + longest_text(FULL_NAME) + 1 < REPORT_LINE_SIZE);
// LM.NEW: UserName + ", " + FullName + ": " + UserName + "@" + the current host name
// + line end = 127 + 2 + 118 + 2 + 127 + 1 + 126 + 1 = 504 characters.
constexpr unsigned USER_LINE_SIZE = longest_text(USER_NAME) + 2 + longest_text(FULL_NAME) + 2 +
                                    longest_text(USER_NAME) + 1 + (HOST_NAME_SIZE - 1) + 1;

// User texts are copied in fixed moves of half COPY_STEP bytes, one or two of which
// cover most of them; what lands behind the text is overwritten by the next piece
// or lies past the line's end. So every such text is read from a buffer with at
// least COPY_STEP bytes from its start, and each user line has COPY_STEP bytes of
// room to spare.
constexpr unsigned COPY_STEP = 32;
static_assert(RECORD_SIZE - USER_HOST >= COPY_STEP, "the user fields lie in the record");
static_assert(HOST_NAME_SIZE >= COPY_STEP, "the current host name lies in its buffer");
static_assert(PASS_BUFFER_SIZE >= 2 * (USER_LINE_SIZE + COPY_STEP) &&
                  PASS_BUFFER_SIZE >= 2 * (REPORT_LINE_SIZE + COPY_STEP) &&
                  PASS_BUFFER_SIZE >= 2 * HOST_LINE_SIZE,
              "an output stream's buffer takes the longest line with a CR for each LF");

void put_text(Stream *s, const char *text)
{
    stream_write(s, text, str_len(text));
}

// A line of the host block: its label, then the text at offset in the record.
void write_text_line(Stream *report, const char (&label)[14], const unsigned char *r,
                     unsigned offset)
{
    Text value = field_text(r, offset);
    char *line = stream_reserve(report, HOST_LINE_SIZE);
    __builtin_memcpy(line, label, 13);
    __builtin_memcpy(line + 13, value.text, value.n);
    line[13 + value.n] = '\n';
    stream_commit(report, 13 + value.n + 1);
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

void write_host_block(Stream *report, const unsigned char *r)
{
    write_text_line(report, "HostName   : ", r, HOST_NAME);
    write_text_line(report, "HostDesc   : ", r, HOST_DESC);
    write_text_line(report, "WorkGroup  : ", r, WORK_GROUP);
    write_text_line(report, "HostSerial : ", r, HOST_SERIAL);
    stream_printf(report, "SMF Version: %d\n", field_s8(r, SMF_VERSION));
    write_text_line(report, "PrimaryHub : ", r, PRIMARY_HUB);
    put_text(report, "PassThruHub: ");
    put_text(report, field_u8(r, PASS_THRU_HUB) == 0 ? "Yes\n" : "No\n");
    put_text(report, "Host Type  : ");
    put_text(report, host_type_word(field_u8(r, HOST_TYPE)));
    write_text_line(report, "Modem Type : ", r, MODEM_TYPE);
    stream_printf(report, "Modem Port : %d\n", field_s16(r, MODEM_PORT));
    stream_printf(report, "Modem Speed: %u\n", field_u16(r, MODEM_SPEED));
}

// The user lines, one or two for each of the many user records, are put together
// by hand: the formatter would take most of the run's time reading its format over
// and over. The lengths of the literal pieces are known when the program is built,
// so that each is a few moves.
template <unsigned N>
char *add_literal(char *p, const char (&text)[N])
{
    __builtin_memcpy(p, text, N - 1);
    return p + N - 1;
}

// The line and the text never overlap; a copy that says so is a few moves, without
// the check for an overlap that a loop of its own would be given. A name or a host
// name takes the first move alone, a full name as a rule the second as well.
char *add_text(char *p, Text t)
{
    __builtin_memcpy(p, t.text, COPY_STEP / 2);
    if (t.n > COPY_STEP / 2)
        __builtin_memcpy(p + COPY_STEP / 2, t.text + COPY_STEP / 2, COPY_STEP / 2);
    if (t.n > COPY_STEP)
        __builtin_memcpy(p + COPY_STEP, t.text + COPY_STEP, t.n - COPY_STEP);
    return p + t.n;
}

// The text padded with blanks behind it to width, as "%-<width>s" writes it.
template <unsigned WIDTH>
char *add_left(char *p, Text t)
{
    static_assert(WIDTH <= COPY_STEP);
    p = add_text(p, t);
    __builtin_memset(p, ' ', WIDTH);
    return t.n > WIDTH ? p : p - t.n + WIDTH;
}

// Takes a line that stream_reserve's room holds into the stream. Where no text of
// the line can hold an LF of its own (lf_free), its one LF is its last byte, and
// stream_commit_line takes it without searching it.
void commit(Stream *s, unsigned count, bool lf_free)
{
    if (lf_free)
        stream_commit_line(s, count);
    else
        stream_commit(s, count);
}

// The record lies in the reader's block; host is the current host name.
void write_user(Stream *report, Stream *users, const unsigned char *record, Text host, bool lf_free)
{
    Text user = field_text(record, USER_NAME);
    Text full = field_text(record, FULL_NAME);
    bool local = record_type(record) == LOCAL_USER_RECORD;
    char *line = stream_reserve(report, REPORT_LINE_SIZE + COPY_STEP);
    char *p =
        local ? add_literal(line, "Local  UserName: ") : add_literal(line, "Remote UserName: ");
    p = add_left<8>(p, user);
    p = add_literal(p, "  Full: ");
    p = add_left<25>(p, full);
    if (!local) {
        p = add_literal(p, "  Host: ");
        p = add_text(p, field_text(record, USER_HOST));
    }
    p = add_literal(p, "\n");
    commit(report, static_cast<unsigned>(p - line), lf_free);
    // A FullName that begins with a minus sign keeps the user out of LM.NEW.
    if (full.text[0] == '-')
        return;
    line = stream_reserve(users, USER_LINE_SIZE + COPY_STEP);
    p = add_text(line, user);
    p = add_literal(p, ", ");
    p = add_text(p, full);
    p = add_literal(p, ": ");
    p = add_text(p, user);
    p = add_literal(p, "@");
    p = add_text(p, host);
    p = add_literal(p, "\n");
    commit(users, static_cast<unsigned>(p - line), lf_free);
}

// The current host name is kept in a buffer of its own, with a zero byte behind
// it for the console line: the record it came from goes with the reader's block.
Text copy_host_name(char *dst, Text name)
{
    mem_copy(dst, name.text, name.n);
    dst[name.n] = 0;
    return {dst, name.n};
}

bool has_lf(Text t)
{
    return mem_find(t.text, '\n', t.n) != nullptr;
}

} // namespace

void first_host_name(const unsigned char *first, char *host_name)
{
    Text name =
        record_type(first) == HOST_RECORD ? field_text(first, HOST_NAME) : Text{"Unknown", 7};
    copy_host_name(host_name, name);
}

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

PassEnd record_pass(int netdir, const char *host_name, Stream *report, Stream *users)
{
    // Kept whole: a damaged record may carry a HostName of up to 126 characters.
    char current[HOST_NAME_SIZE] = {};
    Text current_name = copy_host_name(current, {host_name, str_len(host_name)});
    bool host_lf = has_lf(current_name);
    Records records;
    bool failed;
    while (netdir_next_records(netdir, &records, &failed)) {
        const unsigned char *record = records.first;
        for (unsigned i = 0; i < records.count; i++, record += RECORD_SIZE) {
            switch (record_type(record)) {
            case HOST_RECORD:
                current_name = copy_host_name(current, field_text(record, HOST_NAME));
                host_lf = records.lf && has_lf(current_name);
                out_printf("HostName    : %s\n", current);
                write_host_block(report, record);
                break;
            case LOCAL_USER_RECORD:
            case REMOTE_USER_RECORD:
                write_user(report, users, record, current_name, !records.lf && !host_lf);
                break;
            default:
                break;
            }
            if (stream_failed(report) || stream_failed(users))
                return PASS_WRITE_FAILED;
        }
    }
    // A trailing piece shorter than a record ends the pass like the end of the file.
    return failed ? PASS_READ_FAILED : PASS_DONE;
}
