// dos_scan.cpp - the list scan of the DOS program: a table loop over each block, lines worked out where it stops.
//
// A 386 has no vector unit; what it does fast is a short loop over a table. The
// loop stops at a byte of the table: a line end, a zero byte, Ctrl-Z, or a byte
// that can begin a match. Only there are lines, pieces and the match rule worked
// out. A line of up to a piece, without zero bytes, is printed as it stands in
// the list (its line end as CR LF); every other line (a longer one, which comes
// in pieces; one with a zero byte; the last one) goes through the piece machine,
// which reads it as the piece reader would. A byte behind each block, Ctrl-Z,
// stops the loop there, so that it need not count.
#include "dos_scan.h"

#include "bytes.h"
#include "dos_chars.h"
#include "find_text.h"
#include "piece_reader.h"
#include "platform.h"
#include "stream.h"

namespace {

// The bits of the stop table: where a line may end (LF, a zero byte, Ctrl-Z) and
// where a match may begin.
constexpr unsigned char STOP_END = 1;
constexpr unsigned char STOP_MATCH = 2;

// What a scan needs of its text and the state of its piece machine.
struct DosScan {
    const unsigned char *text;
    unsigned text_len;
    unsigned char fold[PIECE_MAX]; // text_fold of each text byte
    unsigned char stops[256];
    // The piece machine: a piece being put together, as the piece reader would
    // read it, and a CR whose LF may follow.
    char piece[PIECE_MAX + 1];
    unsigned piece_len;
    bool cr_held;
    bool stopped; // standard output failed
    // Printed lines that stand one after another in the buffer with their CR LF,
    // not yet handed to standard output: one write for the lot.
    const unsigned char *run_start, *run_end;
};

DosScan scan;

// The first byte from p on whose stop bits meet the mask. The block ends with a
// byte that meets every mask, so the loop needs no count.
template <unsigned char MASK>
const unsigned char *next_stop(const unsigned char *p)
{
    const unsigned char *stops = scan.stops;
    for (;; p += 4) {
        if (stops[p[0]] & MASK)
            return p;
        if (stops[p[1]] & MASK)
            return p + 1;
        if (stops[p[2]] & MASK)
            return p + 2;
        if (stops[p[3]] & MASK)
            return p + 3;
    }
}

enum class Match { NO, YES, PAST_END };

// Whether the text stands at p, whose first byte matches the text's first. Bytes
// from end on are not yet read.
Match match_at(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *t = scan.text;
    for (unsigned i = 1; i < scan.text_len; i++)
        if ((p[i] | scan.fold[i]) != (t[i] | scan.fold[i]))
            return p + i >= end ? Match::PAST_END : Match::NO;
    return Match::YES;
}

void print(bool printed)
{
    if (!printed)
        scan.stopped = true; // standard output has failed: the end of the run reports it
}

// Hands the printed lines held back to standard output; before anything else is
// printed and before the buffer changes.
void print_run()
{
    if (scan.run_end != scan.run_start)
        print(out_write(scan.run_start, static_cast<unsigned>(scan.run_end - scan.run_start)));
    scan.run_start = scan.run_end = nullptr;
}

// The piece machine's piece is complete: printed as print_matching_pieces would.
void end_piece()
{
    print_run();
    scan.piece[scan.piece_len] = 0;
    if (find_text(scan.piece, reinterpret_cast<const char *>(scan.text)) > 0 ||
        scan.piece[0] == ':')
        print(out_printf("%s", scan.piece));
    scan.piece_len = 0;
}

void put_char(unsigned char c)
{
    scan.piece[scan.piece_len++] = static_cast<char>(c);
    if (c == LF || scan.piece_len == PIECE_MAX)
        end_piece();
}

// Feeds the piece machine from p until it has taken an LF or met a Ctrl-Z (the
// one behind the block included), and returns where it stopped.
const unsigned char *feed(const unsigned char *p)
{
    while (!scan.stopped) {
        unsigned char c = *p;
        if (c == CTRL_Z)
            break;
        p++;
        if (scan.cr_held) {
            scan.cr_held = false;
            if (c != LF)
                put_char(CR);
        }
        if (c == CR) {
            scan.cr_held = true;
            continue;
        }
        put_char(c);
        if (c == LF)
            break;
    }
    return p;
}

// The end of the list: what the piece machine holds is its last piece. A CR held
// when a read failed is lost, as the piece reader loses it.
void finish(bool read_ok)
{
    print_run();
    if (scan.cr_held && read_ok && !scan.stopped)
        put_char(CR);
    scan.cr_held = false;
    if (scan.piece_len > 0 && !scan.stopped)
        end_piece();
}

// Prints a line of up to a piece, without zero bytes, that ends with the LF at lf.
void print_line(const unsigned char *line, const unsigned char *lf)
{
    if (lf > line && lf[-1] == CR) {
        if (line != scan.run_end) {
            print_run();
            scan.run_start = line;
        }
        scan.run_end = lf + 1;
        return;
    }
    print_run();
    print(out_write(line, static_cast<unsigned>(lf - line)));
    if (!scan.stopped)
        print(out_write("\r\n", 2));
}

// How the scan of the lines in the buffer ended.
enum class Stretch {
    NEED_DATA, // at the start of a line that goes on past the block
    IN_PIECES, // the piece machine holds a line that goes on past the block
    CTRL_Z,    // the list ended at a Ctrl-Z
    STOPPED,   // standard output failed
};

// Scans the lines from *at, a line start with the piece machine empty, to end,
// where a Ctrl-Z stands behind the block. Leaves *at where the scan stopped.
Stretch scan_lines(const unsigned char **at, const unsigned char *end)
{
    const unsigned char *line = *at;
    while (line < end) {
        // Whether the line is printed: it begins with a colon, or the text is in it.
        const unsigned char *q = line;
        bool printed = *line == ':';
        if (!printed) {
            for (const unsigned char *p = line;; p = q + 1) {
                q = next_stop<STOP_END | STOP_MATCH>(p);
                // The bytes, not their table entry: asked for that here, the
                // compiler loads each entry in the loop before testing it, one
                // instruction a byte more.
                if (*q == LF || *q == 0 || *q == CTRL_Z)
                    break;
                Match m = match_at(q, end);
                if (m == Match::PAST_END) {
                    *at = line;
                    return Stretch::NEED_DATA;
                }
                if (m == Match::YES) {
                    printed = true;
                    break;
                }
            }
        }
        if (printed)
            q = next_stop<STOP_END>(q);
        if (*q == LF && static_cast<unsigned>(q - line) < PIECE_MAX) {
            // One piece without zero bytes: as it stands in the list.
            if (printed) {
                print_line(line, q);
                if (scan.stopped)
                    return Stretch::STOPPED;
            }
            line = q + 1;
            continue;
        }
        if (q == end) {
            *at = line;
            return Stretch::NEED_DATA;
        }
        // A longer line, one with a zero byte, or the last before a Ctrl-Z.
        const unsigned char *next = feed(line);
        if (scan.stopped)
            return Stretch::STOPPED;
        *at = next;
        if (next == end)
            return Stretch::IN_PIECES;
        if (*next == CTRL_Z)
            return Stretch::CTRL_Z;
        line = next;
    }
    *at = line;
    return Stretch::NEED_DATA;
}

void set_up(const char *text)
{
    scan.text = reinterpret_cast<const unsigned char *>(text);
    scan.text_len = str_len(text);
    for (unsigned i = 0; i < scan.text_len; i++)
        scan.fold[i] = text_fold(scan.text[i]);
    for (unsigned char &s : scan.stops)
        s = 0;
    scan.stops[LF] = scan.stops[0] = scan.stops[CTRL_Z] = STOP_END | STOP_MATCH;
    unsigned char first = scan.text[0];
    scan.stops[first] |= STOP_MATCH;
    scan.stops[first | text_fold(first)] |= STOP_MATCH;
    scan.piece_len = 0;
    scan.cr_held = false;
    scan.stopped = false;
    scan.run_start = scan.run_end = nullptr;
}

} // namespace

bool dos_scan_handles(const char *text)
{
    unsigned n = 0;
    for (; text[n] != 0; n++)
        if (text[n] == LF || text[n] == CR || text[n] == CTRL_Z)
            return false;
    return n > 0 && n <= PIECE_MAX;
}

bool dos_scan(int handle, unsigned char *buf, unsigned size, const char *text)
{
    set_up(text);
    unsigned char *block = buf + DOS_SCAN_CARRY;
    unsigned block_size = size - DOS_SCAN_CARRY - 1;
    const unsigned char *line = block; // where the scan goes on
    unsigned char *end = block;        // the end of the bytes read
    bool in_pieces = false;            // the piece machine holds an unfinished line
    *end = CTRL_Z;
    for (;;) {
        if (in_pieces) {
            line = feed(line);
            if (line < end) {
                if (*line == CTRL_Z)
                    break;
                in_pieces = false;
            }
        }
        if (!in_pieces && !scan.stopped) {
            Stretch r = scan_lines(&line, end);
            if (r == Stretch::CTRL_Z)
                break;
            in_pieces = r == Stretch::IN_PIECES;
        }
        if (scan.stopped)
            return true;
        print_run();
        if (scan.stopped)
            return true;
        // The unfinished line moves in front of the next block; one longer than
        // the room there is longer than a piece, and the piece machine takes it.
        unsigned carry = static_cast<unsigned>(end - line);
        if (carry > DOS_SCAN_CARRY) {
            line = feed(line);
            if (scan.stopped)
                return true;
            in_pieces = true;
            carry = 0;
        }
        unsigned char *to = block - carry;
        for (unsigned i = 0; i < carry; i++)
            to[i] = line[i]; // forward: the stretch only moves down
        line = to;
        int got = sys_read(handle, block, block_size);
        if (got <= 0) {
            // The unfinished line is the last; one cut off by a failed read ends there.
            end = block;
            *end = CTRL_Z;
            if (!in_pieces)
                feed(line);
            finish(got == 0);
            return got == 0;
        }
        end = block + got;
        *end = CTRL_Z;
    }
    finish(true);
    return true;
}
