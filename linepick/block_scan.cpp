// block_scan.cpp - the list scan over whole read blocks: lines are worked out only around a find.
//
// The list is read raw into the stream's buffer. Each block is cut at its first
// Ctrl-Z; only whole lines are scanned, and the unfinished last line moves to the
// front before the next read, so that a CR LF pair split across two reads is seen
// whole. A line too long for the buffer is passed on a piece at a time.
//
// A piece is the same as the piece reader's: PIECE_MAX characters of the text as
// the DOS stream delivers it, in which a CR directly before an LF is gone. Since
// texts with CR or LF are not taken here, that CR can be part of no match, and
// every piece starts PIECE_MAX * k raw bytes after its line start; only where
// the line end falls does the raw piece hold one byte more. A printed piece is
// its own raw bytes, except that an LF without a CR before it is printed as CR LF.
#include "block_scan.h"

#include "bytes.h"
#include "platform.h"
#include "scan_list.h"

namespace {

constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
constexpr unsigned char CTRL_Z = 26;
constexpr unsigned NONE = ~0u;
constexpr unsigned CHUNK = 32768;

struct Scan {
    // The text, as masked bytes: a line byte b matches text byte i when
    // (b | mask[i]) == want[i]; mask is 0x20 where the text byte folds.
    unsigned text_len;
    unsigned char want[PIECE_MAX];
    unsigned char mask[PIECE_MAX];
    BytePair pair;    // the two rarest text bytes, for the filter
    unsigned pair_at; // text offset of the first of them

    unsigned char *buf;
    unsigned size;
    unsigned len;  // bytes in buf
    bool has_zero; // buf[0..len) holds a zero byte

    // The searches run up to region_end. Their last answers: the first match start
    // at or after match_from, the first colon that may begin a piece at or after
    // colon_from; NONE where there is none.
    unsigned region_end;
    unsigned match_from, match_at;
    unsigned colon_from, colon_at;

    // Printed bytes not yet handed to standard output: buf[run_start..run_end).
    unsigned run_start, run_end;
};

Scan scan;

// How common a byte is in a list, upper and lower case together; the filter looks
// for the two rarest bytes of the text.
unsigned char commonness(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 32);
    switch (c) {
    case ' ':
        return 255;
    case 'E':
        return 200;
    case 'A':
    case 'N':
    case 'R':
    case 'I':
        return 180;
    case 'O':
    case 'S':
    case 'T':
    case 'L':
        return 160;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return 130;
    case 'H':
    case 'D':
    case 'C':
    case 'U':
    case 'M':
        return 120;
    case 'G':
    case ',':
        return 90;
    case 'B':
    case 'P':
    case '.':
        return 80;
    case 'F':
    case 'W':
    case '-':
        return 70;
    case 'Y':
    case 'K':
    case '\t':
        return 60;
    case 'V':
        return 50;
    case ':':
        return 40;
    case 'J':
    case 'X':
    case 'Z':
        return 30;
    case 'Q':
        return 20;
    default:
        return 10;
    }
}

void prepare_text(Scan *s, const char *text)
{
    unsigned n = str_len(text);
    s->text_len = n;
    unsigned rarest = 0;
    unsigned second = NONE;
    for (unsigned i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The fold rule: a line byte 97 to 127 also matches the byte 32 below it,
        // so exactly the text bytes 65 to 95 have a second spelling.
        s->mask[i] = c >= 65 && c <= 95 ? 0x20 : 0;
        s->want[i] = static_cast<unsigned char>(c | s->mask[i]);
        if (i == 0)
            continue;
        if (commonness(c) < commonness(static_cast<unsigned char>(text[rarest]))) {
            second = rarest;
            rarest = i;
        } else if (second == NONE ||
                   commonness(c) < commonness(static_cast<unsigned char>(text[second]))) {
            second = i;
        }
    }
    if (second == NONE)
        second = rarest;
    unsigned a = rarest < second ? rarest : second;
    unsigned b = rarest < second ? second : rarest;
    s->pair_at = a;
    s->pair.gap = b - a;
    s->pair.want1 = s->want[a];
    s->pair.mask1 = s->mask[a];
    s->pair.want2 = s->want[b];
    s->pair.mask2 = s->mask[b];
}

bool matches_at(const Scan *s, unsigned p)
{
    const unsigned char *b = s->buf + p;
    for (unsigned i = 0; i < s->text_len; i++)
        if ((b[i] | s->mask[i]) != s->want[i])
            return false;
    return true;
}

// The first match start at or after p that ends within the region, or NONE.
unsigned next_match(Scan *s, unsigned p)
{
    if (s->match_from <= p && (s->match_at == NONE || s->match_at >= p))
        return s->match_at;
    unsigned end = s->region_end;
    unsigned found = NONE;
    unsigned q = p;
    while (end - q >= s->text_len) {
        // Candidates x for the first filter byte: match start x - pair_at in [q, end - text_len].
        unsigned first = q + s->pair_at;
        unsigned span = end - s->text_len - q + 1 + s->pair.gap;
        const void *hit = mem_find_pair(s->buf + first, span, &s->pair);
        if (hit == nullptr)
            break;
        unsigned start =
            static_cast<unsigned>(static_cast<const unsigned char *>(hit) - s->buf) - s->pair_at;
        if (matches_at(s, start)) {
            found = start;
            break;
        }
        q = start + 1;
    }
    s->match_from = p;
    s->match_at = found;
    return found;
}

// The first ":" at or after p that may begin a piece, or NONE. A colon less than
// PIECE_MAX bytes behind a line start (or behind p, which is always a piece
// start) begins none; the others need their line looked at.
unsigned next_colon(Scan *s, unsigned p)
{
    if (s->colon_from <= p && (s->colon_at == NONE || s->colon_at >= p))
        return s->colon_at;
    unsigned found = NONE;
    unsigned q = p;
    while (q < s->region_end) {
        const void *hit = mem_find(s->buf + q, ':', s->region_end - q);
        if (hit == nullptr)
            break;
        unsigned c = static_cast<unsigned>(static_cast<const unsigned char *>(hit) - s->buf);
        if (c == p || s->buf[c - 1] == LF ||
            (c - p >= PIECE_MAX &&
             mem_find_last(s->buf + c - PIECE_MAX, LF, PIECE_MAX) == nullptr)) {
            found = c;
            break;
        }
        q = c + 1;
    }
    s->colon_from = p;
    s->colon_at = found;
    return found;
}

void set_region(Scan *s, unsigned end)
{
    s->region_end = end;
    s->match_from = NONE;
    s->colon_from = NONE;
}

void flush_run(Scan *s)
{
    if (s->run_end > s->run_start)
        out_write(s->buf + s->run_start, s->run_end - s->run_start);
    s->run_start = s->run_end = 0;
}

// Adds buf[from..to) to what is printed, joining it to the run before when they touch.
void print_bytes(Scan *s, unsigned from, unsigned to)
{
    if (from != s->run_end || s->run_end == s->run_start) {
        flush_run(s);
        s->run_start = from;
    }
    s->run_end = to;
}

// Tests one piece and prints it when it holds the text or begins with ":".
// The piece is buf[start..end); its characters before any line end are
// buf[start..visible_end); lf is the index of its LF, or NONE. Returns whether
// it was printed.
bool scan_piece(Scan *s, unsigned start, unsigned visible_end, unsigned end, unsigned lf)
{
    // A zero byte ends the piece as a string, for the search and for printing.
    unsigned zero = NONE;
    if (s->has_zero) {
        const void *z = mem_find(s->buf + start, 0, visible_end - start);
        if (z != nullptr)
            zero = static_cast<unsigned>(static_cast<const unsigned char *>(z) - s->buf);
    }
    unsigned limit = zero != NONE ? zero : visible_end;
    unsigned m = next_match(s, start);
    bool found = m != NONE && m + s->text_len <= limit;
    if (!found && s->buf[start] != ':')
        return false;
    if (zero != NONE) {
        print_bytes(s, start, zero);
    } else if (lf != NONE && (lf == start || s->buf[lf - 1] != CR)) {
        print_bytes(s, start, lf);
        flush_run(s);
        out_write("\r", 1);
        print_bytes(s, lf, end);
    } else {
        print_bytes(s, start, end);
    }
    return true;
}

// Tests every piece of the line buf[start..end), which ends with its LF unless
// it is the last line of the list. Returns whether its last piece was printed.
bool scan_line(Scan *s, unsigned start, unsigned end)
{
    unsigned lf = end > start && s->buf[end - 1] == LF ? end - 1 : NONE;
    unsigned visible_end = lf == NONE ? end : lf > start && s->buf[lf - 1] == CR ? lf - 1 : lf;
    // The translated line is visible_end - start characters plus its LF.
    unsigned chars = visible_end - start + (lf != NONE ? 1 : 0);
    unsigned done = 0;
    for (; chars - done > PIECE_MAX; done += PIECE_MAX)
        scan_piece(s, start + done, start + done + PIECE_MAX, start + done + PIECE_MAX, NONE);
    return scan_piece(s, start + done, visible_end, end, lf);
}

// Tests the whole lines in buf[from..to): only the lines holding a match or a
// colon that may begin a piece are looked at. from is a piece start. Once two
// lines in a row are printed, the lines behind them are taken as they come,
// without searching back for their starts, up to the first line not printed.
void scan_lines(Scan *s, unsigned from, unsigned to)
{
    set_region(s, to);
    unsigned p = from;
    bool in_run = false;
    while (p < to) {
        unsigned start = p;
        unsigned at = p;
        if (!in_run) {
            unsigned m = next_match(s, p);
            unsigned c = next_colon(s, p);
            at = m < c ? m : c;
            if (at == NONE)
                break;
            const void *before = mem_find_last(s->buf + p, LF, at - p);
            if (before != nullptr)
                start =
                    static_cast<unsigned>(static_cast<const unsigned char *>(before) - s->buf) + 1;
        }
        const void *lf = mem_find(s->buf + at, LF, to - at);
        unsigned end =
            lf != nullptr
                ? static_cast<unsigned>(static_cast<const unsigned char *>(lf) - s->buf) + 1
                : to;
        in_run = scan_line(s, start, end) && start == p;
        p = end;
    }
}

// Checks buf[from..to) for a zero byte, which needs the pieces around it
// searched with care, and for a Ctrl-Z, which ends the list. Returns where the
// list's bytes end: to, or the Ctrl-Z.
unsigned check_bytes(Scan *s, unsigned from, unsigned to)
{
    const unsigned char *hit =
        static_cast<const unsigned char *>(mem_find_either(s->buf + from, 0, CTRL_Z, to - from));
    if (hit != nullptr && *hit == 0) {
        s->has_zero = true;
        hit = static_cast<const unsigned char *>(
            mem_find(hit, CTRL_Z, to - static_cast<unsigned>(hit - s->buf)));
    }
    return hit != nullptr ? static_cast<unsigned>(hit - s->buf) : to;
}

} // namespace

bool scan_blocks_handles(const char *text)
{
    unsigned n = 0;
    for (; text[n] != 0; n++)
        if (text[n] == CR || text[n] == LF || n == PIECE_MAX)
            return false;
    return n > 0;
}

bool scan_blocks(Stream *list, const char *text)
{
    Scan *s = &scan;
    prepare_text(s, text);
    s->buf = list->buf;
    s->size = list->size;
    s->len = 0;
    s->has_zero = false;
    s->run_start = s->run_end = 0;
    bool ended = false;
    bool read_ok = true;
    while (!ended) {
        unsigned checked = s->len;
        int got = sys_read(list->handle, s->buf + s->len, s->size - s->len);
        if (got > 0) {
            s->len += static_cast<unsigned>(got);
        } else {
            ended = true;
            // The DOS stream holds a CR back until it knows whether an LF follows;
            // a failed read loses it.
            if (got < 0) {
                read_ok = false;
                if (s->len > 0 && s->buf[s->len - 1] == CR)
                    s->len--;
            }
        }
        // The block goes through in chunks that stay in the processor's cache
        // between the check for zero bytes and Ctrl-Z and the searches.
        unsigned done = 0;
        while (checked < s->len) {
            unsigned from = checked;
            unsigned to = from + CHUNK < s->len ? from + CHUNK : s->len;
            unsigned end = check_bytes(s, from, to);
            checked = to;
            if (end < to) {
                s->len = end;
                ended = true;
                break;
            }
            const void *last = mem_find_last(s->buf + from, LF, to - from);
            if (last != nullptr) {
                unsigned lines_end =
                    static_cast<unsigned>(static_cast<const unsigned char *>(last) - s->buf) + 1;
                scan_lines(s, done, lines_end);
                done = lines_end;
            }
        }
        if (ended) {
            scan_lines(s, done, s->len);
            done = s->len;
        }
        // A line longer than the buffer is passed on a piece at a time. A piece
        // is whole once the byte behind it is here and is no LF.
        while (!ended && s->len - done > PIECE_MAX) {
            set_region(s, done + PIECE_MAX);
            scan_piece(s, done, done + PIECE_MAX, done + PIECE_MAX, NONE);
            done += PIECE_MAX;
        }
        flush_run(s);
        // What is left is less than a piece: no line end, and at most PIECE_MAX bytes.
        s->len -= done;
        for (unsigned i = 0; i < s->len; i++)
            s->buf[i] = s->buf[done + i];
        s->has_zero = s->has_zero && mem_find(s->buf, 0, s->len) != nullptr;
    }
    flush_run(s);
    return read_ok;
}
