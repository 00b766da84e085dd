// report.cpp - the record pass: host blocks and user lines, LM.NEW lines, console lines.
#include "report.h"

#include <stdint.h>

#include "buffer_sizes.h"
#include "bytes.h"
#include "status.h"

namespace {

// Each user line is put together whole in its stream's buffer, which has room for the
// longest line the record layout allows, then taken in as one piece. A text field runs
// on to byte 127 at the latest (longest_text: UserName 127, FullName 118, Host 93,
// HostName 126), and the widths 8 and 25 only pad shorter texts, never cut longer ones.
// Host report file: the longest line is a remote user's, 17 ("Remote UserName: ")
// + 127 + 8 ("  Full: ") + 118 + 8 ("  Host: ") + 93 + 1 (line end) = 372 characters.
constexpr unsigned REPORT_LINE_SIZE =
    17 + longest_text(USER_NAME) + 8 + longest_text(FULL_NAME) + 8 + longest_text(USER_HOST) + 1;
// A local user's line is shorter: 17 + 127 + 8 + 118 + 1.
static_assert(17 + longest_text(USER_NAME) + 8 + longest_text(FULL_NAME) + 1 < REPORT_LINE_SIZE);
// LM.NEW: UserName + ", " + FullName + ": " + UserName + "@" + the current host name
// + line end = 127 + 2 + 118 + 2 + 127 + 1 + 126 + 1 = 504 characters.
constexpr unsigned USER_LINE_SIZE = longest_text(USER_NAME) + 2 + longest_text(FULL_NAME) + 2 +
                                    longest_text(USER_NAME) + 1 + (HOST_NAME_SIZE - 1) + 1;

// Texts are copied in fixed moves of half COPY_STEP bytes, one or two of which
// cover most of them; what lands behind the text is overwritten by the next piece
// or lies past the line's end. So every text is read from a buffer with at least
// COPY_STEP bytes from its start, and each line has COPY_STEP bytes of room to spare.
constexpr unsigned COPY_STEP = 32;
static_assert(RECORD_SIZE - USER_HOST >= COPY_STEP, "the user fields lie in the record");
static_assert(HOST_NAME_SIZE >= COPY_STEP, "the current host name lies in its buffer");
static_assert(OUTPUT_FILE_BUFFER_SIZE >= 2 * (USER_LINE_SIZE + COPY_STEP) &&
                  OUTPUT_FILE_BUFFER_SIZE >= 2 * (REPORT_LINE_SIZE + COPY_STEP),
              "an output file's buffer takes the longest line with a CR for each LF");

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
    stream_printf(report, "HostName   : %s\n", field_text(r, HOST_NAME));
    stream_printf(report, "HostDesc   : %s\n", field_text(r, HOST_DESC));
    stream_printf(report, "WorkGroup  : %s\n", field_text(r, WORK_GROUP));
    stream_printf(report, "HostSerial : %s\n", field_text(r, HOST_SERIAL));
    stream_printf(report, "SMF Version: %d\n", field_s8(r, SMF_VERSION));
    stream_printf(report, "PrimaryHub : %s\n", field_text(r, PRIMARY_HUB));
    put_text(report, "PassThruHub: ");
    put_text(report, field_u8(r, PASS_THRU_HUB) == 0 ? "Yes\n" : "No\n");
    put_text(report, "Host Type  : ");
    put_text(report, host_type_word(field_u8(r, HOST_TYPE)));
    stream_printf(report, "Modem Type : %s\n", field_text(r, MODEM_TYPE));
    stream_printf(report, "Modem Port : %d\n", field_s16(r, MODEM_PORT));
    stream_printf(report, "Modem Speed: %u\n", field_u16(r, MODEM_SPEED));
}

// The user lines, one or two for each of the many user records, are put together
// by hand: the formatter would take most of the run's time reading its format over
// and over. The lengths of the literal pieces are known when the program is built.
template <unsigned N>
char *add_literal(char *p, const char (&text)[N])
{
    for (unsigned i = 0; i + 1 < N; i++)
        p[i] = text[i];
    return p + N - 1;
}

// The line and the text never overlap; a copy that says so is a few moves, without
// the check for an overlap that a loop of its own would be given. A name or a host
// name takes the first move alone, a full name as a rule the second as well.
char *add_text(char *p, const char *text, unsigned n)
{
    __builtin_memcpy(p, text, COPY_STEP / 2);
    if (n > COPY_STEP / 2)
        __builtin_memcpy(p + COPY_STEP / 2, text + COPY_STEP / 2, COPY_STEP / 2);
    if (n > COPY_STEP)
        mem_copy(p + COPY_STEP, text + COPY_STEP, n - COPY_STEP);
    return p + n;
}

// The text padded with blanks behind it to width, as "%-<width>s" writes it.
template <unsigned WIDTH>
char *add_left(char *p, const char *text, unsigned n)
{
    static_assert(WIDTH <= COPY_STEP);
    p = add_text(p, text, n);
    for (unsigned i = 0; i < WIDTH; i++)
        p[i] = ' ';
    return n > WIDTH ? p : p - n + WIDTH;
}

// A text with its length.
struct Text {
    const char *text;
    unsigned n;
};

// Where words are 64 bits wide and bytes are stored low first, the texts of a
// record are measured eight bytes at once: the report takes three from every record.
constexpr bool MEASURE_BY_WORDS = sizeof(void *) >= 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The text at offset in a record where it lies in the reader's block: up to its
// first zero byte, at the latest to the end of the record.
[[gnu::always_inline]] inline Text field(const unsigned char *record, unsigned offset)
{
    unsigned n = offset;
    if constexpr (MEASURE_BY_WORDS) {
        // Eight bytes at a time up to the first byte below 11: as a rule the zero
        // byte that ends the text, else an LF or another control byte, from which
        // on the bytes are looked at one at a time. The lowest bit set in below is
        // the top bit of the word's first byte below 11 (a borrow from that byte
        // may mark bytes behind it as well).
        for (; n + 8 <= RECORD_SIZE; n += 8) {
            uint64_t word;
            __builtin_memcpy(&word, record + n, 8);
            uint64_t below = (word - 0x0B0B0B0B0B0B0B0Bull) & ~word & 0x8080808080808080ull;
            if (below != 0) {
                n += static_cast<unsigned>(__builtin_ctzll(below)) / 8;
                if (record[n] == 0)
                    return {reinterpret_cast<const char *>(record + offset), n - offset};
                break;
            }
        }
    }
    while (n < RECORD_SIZE && record[n] != 0)
        n++;
    return {reinterpret_cast<const char *>(record + offset), n - offset};
}

// The record lies in the reader's block; host is the current host name.
void write_user(Stream *report, Stream *users, const unsigned char *record, Text host)
{
    Text user = field(record, USER_NAME);
    Text full = field(record, FULL_NAME);
    bool local = record[0] == LOCAL_USER_RECORD;
    Text user_host = local ? Text{"", 0} : field(record, USER_HOST);
    char *line = stream_reserve(report, REPORT_LINE_SIZE + COPY_STEP);
    char *p =
        local ? add_literal(line, "Local  UserName: ") : add_literal(line, "Remote UserName: ");
    p = add_left<8>(p, user.text, user.n);
    p = add_literal(p, "  Full: ");
    p = add_left<25>(p, full.text, full.n);
    if (!local) {
        p = add_literal(p, "  Host: ");
        p = add_text(p, user_host.text, user_host.n);
    }
    p = add_literal(p, "\n");
    stream_commit(report, static_cast<unsigned>(p - line));
    // A FullName that begins with a minus sign keeps the user out of LM.NEW.
    if (full.text[0] == '-')
        return;
    line = stream_reserve(users, USER_LINE_SIZE + COPY_STEP);
    p = add_text(line, user.text, user.n);
    p = add_literal(p, ", ");
    p = add_text(p, full.text, full.n);
    p = add_literal(p, ": ");
    p = add_text(p, user.text, user.n);
    p = add_literal(p, "@");
    p = add_text(p, host.text, host.n);
    p = add_literal(p, "\n");
    stream_commit(users, static_cast<unsigned>(p - line));
}

Text copy_host_name(char *dst, const char *host_name)
{
    unsigned n = str_len(host_name);
    mem_copy(dst, host_name, n + 1);
    return {dst, n};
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
    char current[HOST_NAME_SIZE] = {};
    Text current_name = copy_host_name(current, host_name);
    if (!netdir_rewind(netdir))
        return read_failed(path);
    const unsigned char *record;
    unsigned count;
    bool failed;
    while ((record = netdir_next_records(netdir, &count, &failed)) != nullptr) {
        for (; count > 0; count--, record += RECORD_SIZE) {
            switch (record[0]) {
            case HOST_RECORD: {
                // Host records are few: each is taken into a working copy, whose
                // zero byte behind the record ends its texts for the formatter.
                DirectoryRecord r;
                mem_copy(r.bytes, record, RECORD_SIZE);
                r.bytes[RECORD_SIZE] = 0;
                out_printf("HostName    : %s\n", field_text(&r, HOST_NAME));
                write_host_block(report, &r);
                current_name = copy_host_name(current, field_text(&r, HOST_NAME));
                break;
            }
            case LOCAL_USER_RECORD:
            case REMOTE_USER_RECORD:
                write_user(report, users, record, current_name);
                break;
            default:
                break;
            }
            if (stream_failed(report))
                return write_failed(report_name, STATUS_REPORT_FILE);
            if (stream_failed(users))
                return write_failed("LM.NEW", STATUS_FAILED);
        }
    }
    // A trailing piece shorter than a record ends the pass without a message.
    if (failed)
        return read_failed(path);
    return STATUS_DONE;
}
