// block_scan.cpp - the list scan over whole read blocks: lines are worked out only around a find.
//
// The list is read raw into the caller's buffer. Each block is cut at its first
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
//
// Matches are found by a filter on two bytes of the text, the two that the list
// holds fewest of, counted at its start and counted again where the filter lets
// through many places that are no match. A text that repeats itself can make the
// check behind the filter cost the text's length at each place; once the checks
// cost more than a few times the bytes passed, the search goes on by comparing the
// text from its end and moving it on by what the bytes compared allow (Boyer and
// Moore, with the good-suffix rule), which looks at each byte a few times at most.
//
// The counts and the search from the text's end are for builds with memory to spare.
// The DOS program keeps its plain loops within its one segment: it takes the
// filter's bytes by a table of how common bytes are in lists, and checks every
// place the filter lets through.
#include "block_scan.h"

#include "buffer_sizes.h"
#include "bytes.h"
#include "dos_chars.h"
#include "platform.h"
#include "scan_list.h"

namespace {

// A build with a list buffer of this size has memory and code space to spare.
constexpr bool ROOMY = LIST_BUFFER_SIZE >= 65536;
constexpr unsigned NONE = ~0u;
constexpr unsigned CHUNK = 32768;
// Filter passes that are no match in one chunk before the filter's bytes are chosen again,
// and the bytes counted for the choice.
constexpr unsigned MISSES_MAX = CHUNK / 128;
constexpr unsigned COUNTED_MAX = 8192;

struct Scan {
    // The text, as masked bytes: a line byte b matches text byte i when
    // (b | mask[i]) == want[i]; mask is 0x20 where the text byte folds.
    unsigned text_len;
    unsigned char want[PIECE_MAX];
    unsigned char mask[PIECE_MAX];
    // The first 8 bytes of want and mask as one word each, and keep8 to take
    // only those within the text.
    unsigned long long want8, mask8, keep8;
    BytePair pair;    // the filter
    unsigned pair_at; // text offset of its first byte
    unsigned misses;  // filter passes in this chunk that were no match

    const unsigned char *buf;
    bool has_zero; // the bytes scanned hold a zero byte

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
unsigned byte_count[256];

// For the search from the text's end, which holds only where no two text bytes
// match one line byte unless they are equal (ok). When the text's bytes behind i
// matched and byte i did not, the text moves on by good[i], or by as much as puts
// its last byte before its end that matches the line byte there (at last[b], or -1)
// under it, whichever is more.
struct Skips {
    bool ok;
    unsigned char good[PIECE_MAX];
    short last[256];
};

Skips skips;

// How common a byte is in lists, upper and lower case together: the filter's choice
// where the list's bytes are not counted.
// Kept out of line: its table is a byte table there.
[[gnu::noinline]] unsigned char commonness(unsigned char c)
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

unsigned index_of(const Scan *s, const unsigned char *p)
{
    return static_cast<unsigned>(p - s->buf);
}

void prepare_skips(Skips *k, const unsigned char *t, const Scan *s)
{
    int m = static_cast<int>(s->text_len);
    k->ok = true;
    for (short &at : k->last)
        at = -1;
    for (int i = 0; i < m; i++) {
        if (t[i] >= 97 && t[i] <= 127 && mem_find(t, t[i] - 32, s->text_len) != nullptr)
            k->ok = false;
        if (i < m - 1) {
            k->last[s->want[i]] = static_cast<short>(i);
            if (s->mask[i] != 0)
                k->last[s->want[i] ^ 0x20] = static_cast<short>(i);
        }
    }
    // suffix[i]: the length of the longest text[..i] that the text ends with.
    int suffix[PIECE_MAX];
    suffix[m - 1] = m;
    int g = m - 1;
    int f = 0;
    for (int i = m - 2; i >= 0; i--) {
        if (i > g && suffix[i + m - 1 - f] < i - g) {
            suffix[i] = suffix[i + m - 1 - f];
        } else {
            if (i < g)
                g = i;
            f = i;
            while (g >= 0 && t[g] == t[g + m - 1 - f])
                g--;
            suffix[i] = f - g;
        }
    }
    for (int i = 0; i < m; i++)
        k->good[i] = static_cast<unsigned char>(m);
    int j = 0;
    for (int i = m - 1; i >= 0; i--)
        if (suffix[i] == i + 1)
            for (; j < m - 1 - i; j++)
                if (k->good[j] == m)
                    k->good[j] = static_cast<unsigned char>(m - 1 - i);
    for (int i = 0; i <= m - 2; i++)
        k->good[m - 1 - suffix[i]] = static_cast<unsigned char>(m - 1 - i);
}

void prepare_text(Scan *s, const char *text)
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    unsigned n = str_len(text);
    s->text_len = n;
    for (unsigned i = 0; i < n; i++) {
        // The fold rule: a line byte 97 to 127 also matches the byte 32 below it,
        // so exactly the text bytes 65 to 95 have a second spelling.
        s->mask[i] = t[i] >= 65 && t[i] <= 95 ? 0x20 : 0;
        s->want[i] = static_cast<unsigned char>(t[i] | s->mask[i]);
    }
    if (ROOMY) {
        prepare_skips(&skips, t, s);
        unsigned char w8[8], m8[8], k8[8];
        for (unsigned i = 0; i < 8; i++) {
            w8[i] = i < n ? s->want[i] : 0;
            m8[i] = i < n ? s->mask[i] : 0;
            k8[i] = i < n ? 0xff : 0;
        }
        __builtin_memcpy(&s->want8, w8, 8);
        __builtin_memcpy(&s->mask8, m8, 8);
        __builtin_memcpy(&s->keep8, k8, 8);
    }
}

// Chooses the filter's two bytes: the two text bytes that match fewest of the list's
// bytes in p[0..n), first in the text where they match as few; by the table where
// the list's bytes are not counted.
void choose_pair(Scan *s, const unsigned char *p, unsigned n)
{
    if (ROOMY) {
        for (unsigned &c : byte_count)
            c = 0;
        for (unsigned i = 0; i < n && i < COUNTED_MAX; i++)
            byte_count[p[i]]++;
    }
    unsigned rarest = 0;
    unsigned second = NONE;
    unsigned rarest_count = NONE;
    unsigned second_count = NONE;
    for (unsigned i = 0; i < s->text_len; i++) {
        unsigned c = commonness(static_cast<unsigned char>(s->want[i] ^ s->mask[i]));
        if (ROOMY) {
            c = byte_count[s->want[i]];
            if (s->mask[i] != 0)
                c += byte_count[s->want[i] ^ 0x20];
        }
        if (c < rarest_count) {
            second = rarest_count == NONE ? NONE : rarest;
            second_count = rarest_count;
            rarest = i;
            rarest_count = c;
        } else if (c < second_count) {
            second = i;
            second_count = c;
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

// How many bytes from the start of the text match at p.
unsigned matching_bytes(const Scan *s, unsigned p)
{
    const unsigned char *b = s->buf + p;
    unsigned i = 0;
    while (i < s->text_len && (b[i] | s->mask[i]) == s->want[i])
        i++;
    return i;
}

// The first match start at or after p that ends by end, found from the text's end.
unsigned match_skipping(const Scan *s, unsigned p, unsigned end)
{
    const Skips *k = &skips;
    unsigned m = s->text_len;
    for (unsigned x = p; x + m <= end;) {
        int i = static_cast<int>(m) - 1;
        while (i >= 0 && (s->buf[x + i] | s->mask[i]) == s->want[i])
            i--;
        if (i < 0)
            return x;
        int by_byte = i - k->last[s->buf[x + i]];
        x += static_cast<unsigned>(k->good[i] > by_byte ? k->good[i] : by_byte);
    }
    return NONE;
}

// The first match start at or after p that ends within the region, or NONE.
unsigned next_match(Scan *s, unsigned p)
{
    if (s->match_from <= p && (s->match_at == NONE || s->match_at >= p))
        return s->match_at;
    unsigned end = s->region_end;
    unsigned found = NONE;
    unsigned q = p;
    unsigned checked = 0; // bytes compared behind the filter
    while (end - q >= s->text_len) {
        if (ROOMY && checked > 2 * (q - p) + 2 * s->text_len && skips.ok) {
            found = match_skipping(s, q, end);
            break;
        }
        // Candidates x for the filter's first byte: match start x - pair_at in [q, end - text_len].
        unsigned first = q + s->pair_at;
        unsigned span = end - s->text_len - q + 1 + s->pair.gap;
        const unsigned char *hit = mem_find_pair(s->buf + first, span, &s->pair);
        if (hit == nullptr)
            break;
        unsigned start = index_of(s, hit) - s->pair_at;
        unsigned same = matching_bytes(s, start);
        if (same == s->text_len) {
            found = start;
            break;
        }
        if (ROOMY) {
            s->misses++;
            checked += same + 1;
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
        const unsigned char *hit = mem_find(s->buf + q, ':', s->region_end - q);
        if (hit == nullptr)
            break;
        unsigned c = index_of(s, hit);
        if (c == p || s->buf[c - 1] == LF ||
            (c - p >= PIECE_MAX && mem_find_last(hit - PIECE_MAX, LF, PIECE_MAX) == nullptr)) {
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

// Lines printed one after another go to standard output as one piece.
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
        const unsigned char *z = mem_find(s->buf + start, 0, visible_end - start);
        if (z != nullptr)
            zero = index_of(s, z);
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

// The dense walk: bits for 64 bytes at a time of where LFs are and where the
// filter lets a match start through, made for a span of bytes in one vector
// loop, so that a line printed costs a few bit steps and one check of the first
// place in it let through.
constexpr unsigned SPAN_WORDS = ROOMY ? 64 : 1;
unsigned long long span_lf[SPAN_WORDS];
unsigned long long span_pass[SPAN_WORDS];

struct Window {
    unsigned at; // buf index of bit 0
    unsigned long long lf, pass;
    // The span: span_words words from span_at. Spans grow from a few words, so
    // that a run of two lines costs little more than the lines.
    unsigned span_at, span_words, next_words;
    // Words end by limit, so that the checks behind the filter, which read a
    // text's length and at least 8 bytes, stay within the region.
    unsigned limit;
};

// Makes the word at at, the word behind the last one or the first of all, current.
// Returns false where it would reach past the limit.
bool load_window(const Scan *s, Window *win, unsigned at)
{
    unsigned k = 0;
    if (at - win->span_at < 64 * win->span_words) {
        k = (at - win->span_at) / 64;
    } else {
        if (win->limit < at || win->limit - at < 64)
            return false;
        unsigned words = (win->limit - at) / 64;
        if (words > win->next_words)
            words = win->next_words;
        win->next_words = win->next_words * 2 < SPAN_WORDS ? win->next_words * 2 : SPAN_WORDS;
        mem_span_bits(s->buf + at, LF, s->buf + at + s->pair_at, &s->pair, words, span_lf,
                      span_pass);
        win->span_at = at;
        win->span_words = words;
    }
    win->at = at;
    win->lf = span_lf[k];
    win->pass = span_pass[k];
    return true;
}

// Bits from bit i up.
unsigned long long bits_from(unsigned i)
{
    return i >= 64 ? 0 : ~0ull << i;
}

// Whether the text matches at x: its first 8 bytes at once, the rest one at a time.
// Adds the bytes compared to *checked when it does not.
bool matches_at(Scan *s, unsigned x, unsigned *checked)
{
    unsigned long long v;
    __builtin_memcpy(&v, s->buf + x, 8);
    if (((v | s->mask8) ^ s->want8) & s->keep8) {
        *checked += 8;
        return false;
    }
    if (s->text_len <= 8)
        return true;
    unsigned same = matching_bytes(s, x);
    *checked += same + 1;
    return same == s->text_len;
}

// Whether a place let through below buf index limit is a match: every place
// checked is cleared.
bool match_below(Scan *s, Window *win, unsigned limit, unsigned *checked)
{
    unsigned long long below = limit <= win->at ? 0 : ~bits_from(limit - win->at);
    unsigned long long c = win->pass & below;
    win->pass &= ~below;
    if (c == 0)
        return false;
    // A text of one or two bytes is the filter's pair itself: every place let through matches.
    if (s->text_len <= 2)
        return true;
    do {
        if (matches_at(s, win->at + static_cast<unsigned>(__builtin_ctzll(c)), checked))
            return true;
        s->misses++;
        c &= c - 1;
    } while (c != 0);
    return false;
}

// Prints the pieces from p, a piece start, for as long as each one is printed,
// within the lines of buf[p..to). Returns where it stopped: behind a piece not
// printed (*in_run is then false), or at a piece start it leaves to the caller,
// near the region's end or where the checks behind the filter cost too much.
unsigned run_pieces(Scan *s, unsigned p, unsigned to, bool *in_run)
{
    unsigned len = s->text_len;
    unsigned reach = len > 8 ? len : 8;
    Window win;
    win.span_at = 0;
    win.span_words = 0;
    win.next_words = 2;
    win.limit = to > reach ? to - reach : 0;
    if (!load_window(s, &win, p & ~63u))
        return p;
    win.lf &= bits_from(p - win.at);
    win.pass &= bits_from(p - win.at);
    unsigned ps = p; // the piece start
    bool found = false;
    unsigned checked = 0;
    for (;;) {
        if (checked > 2 * (ps - p) + 4 * len) {
            *in_run = false;
            return ps;
        }
        if (win.lf == 0 && win.at + 64 < ps + PIECE_MAX + 1) {
            // The piece goes on behind the window.
            if (!found)
                found = match_below(s, &win, ps + PIECE_MAX - len + 1, &checked);
            // A place let through that is left here would end behind the piece, or
            // start before its end, and so be part of no piece.
            if (!load_window(s, &win, win.at + 64))
                return ps;
            continue;
        }
        unsigned lf = win.lf != 0 ? win.at + static_cast<unsigned>(__builtin_ctzll(win.lf)) : NONE;
        unsigned visible_end = lf;
        if (lf != NONE && lf > ps && s->buf[lf - 1] == CR)
            visible_end = lf - 1;
        if (lf == NONE || visible_end - ps >= PIECE_MAX) {
            // A full piece: no LF within PIECE_MAX + 1 bytes of its start, or the
            // line's characters run on behind it.
            unsigned pe = ps + PIECE_MAX;
            if (!found)
                found = match_below(s, &win, pe - len + 1, &checked);
            if (!found && s->buf[ps] != ':') {
                *in_run = false;
                return pe;
            }
            print_bytes(s, ps, pe);
            ps = pe;
        } else {
            if (!found)
                found = match_below(s, &win, lf, &checked);
            if (!found && s->buf[ps] != ':') {
                *in_run = false;
                return lf + 1;
            }
            if (lf == ps || s->buf[lf - 1] != CR) {
                print_bytes(s, ps, lf);
                flush_run(s);
                out_write("\r", 1);
            }
            print_bytes(s, lf == ps || s->buf[lf - 1] != CR ? lf : ps, lf + 1);
            ps = lf + 1;
            win.lf &= win.lf - 1;
        }
        found = false;
        win.pass &= bits_from(ps - win.at);
        if (ps >= to)
            return ps;
    }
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
        if (ROOMY && in_run && !s->has_zero) {
            p = run_pieces(s, p, to, &in_run);
            if (p >= to)
                break;
            if (!in_run)
                continue;
        }
        unsigned start = p;
        unsigned at = p;
        if (!in_run) {
            unsigned m = next_match(s, p);
            unsigned c = next_colon(s, p);
            at = m < c ? m : c;
            if (at == NONE)
                break;
            const unsigned char *before = mem_find_last(s->buf + p, LF, at - p);
            if (before != nullptr)
                start = index_of(s, before) + 1;
        }
        const unsigned char *lf = mem_find(s->buf + at, LF, to - at);
        unsigned end = lf != nullptr ? index_of(s, lf) + 1 : to;
        in_run = scan_line(s, start, end) && start == p;
        p = end;
    }
}

// Checks buf[from..to) for a zero byte, which needs the pieces around it
// searched with care, and for a Ctrl-Z, which ends the list. Returns where the
// list's bytes end: to, or the Ctrl-Z.
unsigned check_bytes(Scan *s, unsigned from, unsigned to)
{
    const unsigned char *hit = mem_find_either(s->buf + from, 0, CTRL_Z, to - from);
    if (hit != nullptr && *hit == 0) {
        s->has_zero = true;
        hit = mem_find(hit, CTRL_Z, to - index_of(s, hit));
    }
    return hit != nullptr ? index_of(s, hit) : to;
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

bool scan_blocks(int handle, unsigned char *buf, unsigned size, const char *text)
{
    Scan *s = &scan;
    prepare_text(s, text);
    // Without a count of the list's bytes, the table chooses once.
    if (!ROOMY)
        choose_pair(s, buf, 0);
    s->buf = buf;
    s->has_zero = false;
    s->run_start = s->run_end = 0;
    bool chosen = false;
    unsigned len = 0; // bytes in buf
    bool ended = false;
    bool read_ok = true;
    while (!ended) {
        // The first len bytes are the unfinished line, carried and checked.
        unsigned checked = len;
        int got = sys_read(handle, buf + len, size - len);
        if (got > 0) {
            len += static_cast<unsigned>(got);
        } else {
            ended = true;
            // The DOS stream holds a CR back until it knows whether an LF follows;
            // a failed read loses it.
            if (got < 0) {
                read_ok = false;
                if (len > 0 && buf[len - 1] == CR)
                    len--;
            }
        }
        // The block goes through in chunks that stay in the processor's cache
        // between the check for zero bytes and Ctrl-Z and the searches.
        unsigned done = 0;
        while (checked < len) {
            unsigned from = checked;
            unsigned to = from + CHUNK < len ? from + CHUNK : len;
            unsigned end = check_bytes(s, from, to);
            checked = to;
            if (end < to) {
                len = end;
                ended = true;
                break;
            }
            if (ROOMY && (!chosen || s->misses > MISSES_MAX))
                choose_pair(s, buf + from, to - from);
            chosen = true;
            if (ROOMY)
                s->misses = 0;
            const unsigned char *last = mem_find_last(buf + from, LF, to - from);
            if (last != nullptr) {
                unsigned lines_end = index_of(s, last) + 1;
                scan_lines(s, done, lines_end);
                done = lines_end;
            }
        }
        if (ended) {
            if (ROOMY && !chosen)
                choose_pair(s, buf, len);
            scan_lines(s, done, len);
            done = len;
        }
        // A line longer than the buffer is passed on a piece at a time. A piece
        // is whole once the byte behind it is here and is no LF.
        while (!ended && len - done > PIECE_MAX) {
            set_region(s, done + PIECE_MAX);
            scan_piece(s, done, done + PIECE_MAX, done + PIECE_MAX, NONE);
            done += PIECE_MAX;
        }
        flush_run(s);
        // Nothing more of the list is read once standard output has failed.
        if (stream_failed(&std_out))
            break;
        // What is left is less than a piece: no line end, and at most PIECE_MAX bytes.
        len -= done;
        for (unsigned i = 0; i < len; i++)
            buf[i] = buf[done + i];
        s->has_zero = s->has_zero && mem_find(buf, 0, len) != nullptr;
    }
    flush_run(s);
    return read_ok;
}
