// span_walk.cpp - the block scan where line after line is printed: bits of line ends and filter passes.
//
// Bits for 64 bytes at a time of where LFs are and where the filter lets a match
// start through are made for a span of bytes in one vector loop, so that a line
// printed costs a few bit steps and one check of the first place in it let through.
#include "span_walk.h"

#include "bit_words.h"
#include "dos_chars.h"
#include "scan_output.h"

namespace {

// Pieces in a row that the walk goes past unprinted before it hands the search
// back to the filter. Where most lines print, the lines between the runs cost
// the walk a few bit steps each, far less than finding the next match and its
// line start again; where few lines print, the search passes over them for less.
// Without it (the walk ending at the first piece not printed), 'a' on the list
// of short lines took 1.74 times as long, 'er' 1.48, 'rm ' 1.02; with 4, 1.01
// and 1.08; with 16, 0.97 and 1.01 (bench/README.md).
constexpr unsigned WALK_MISSES = 8;

struct Window {
    unsigned at; // buf index of bit 0
    unsigned long long lf, pass;
    // The span: span_words words from span_at. Spans grow from a few words, so
    // that a run of two lines costs little more than the lines.
    unsigned span_at, span_words, next_words;
    // Words end by limit, so that the checks behind the filter, which read a
    // text's length and at least 8 bytes, stay within the region.
    unsigned limit;
    bool marks; // the span's CRs and colons are made, for the walk over whole lines
};

// Makes the bits of a new span from at. Returns false where it would reach past
// the limit.
bool load_span(Scan *s, Window *win, unsigned at, bool marks)
{
    if (win->limit < at || win->limit - at < 64)
        return false;
    unsigned words = (win->limit - at) / 64;
    if (words > win->next_words)
        words = win->next_words;
    win->next_words = win->next_words * 2 < SPAN_WORDS ? win->next_words * 2 : SPAN_WORDS;
    s->kernels->span_bits(s->buf + at, s->buf + at + s->filter.at, &s->filter.pair, words,
                          s->span_lf, s->span_pass, marks ? s->span_cr : nullptr,
                          marks ? s->span_colon : nullptr);
    win->span_at = at;
    win->span_words = words;
    return true;
}

// Makes the word at at, the word behind the last one or the first of all, current.
// Returns false where it would reach past the limit. Inline in each walk: as a
// call, '\201LLER' on the wide list took 1.07 times as long (bench/README.md).
[[gnu::always_inline]] inline bool load_window(Scan *s, Window *win, unsigned at)
{
    unsigned k = 0;
    if (at - win->span_at < 64 * win->span_words)
        k = (at - win->span_at) / 64;
    else if (!load_span(s, win, at, win->marks))
        return false;
    win->at = at;
    win->lf = s->span_lf[k];
    win->pass = s->span_pass[k];
    return true;
}

// Bits from bit i up.
unsigned long long bits_from(unsigned i)
{
    return i >= 64 ? 0 : ~0ull << i;
}

// Whether a place let through below buf index limit is a match: every place
// checked is cleared.
inline bool match_below(Scan *s, Window *win, unsigned limit)
{
    unsigned long long below = limit <= win->at ? 0 : ~bits_from(limit - win->at);
    unsigned long long c = win->pass & below;
    win->pass &= ~below;
    if (c == 0)
        return false;
    // A text of one or two bytes is the filter's pair itself: every place let through matches.
    if (s->form.len <= 2)
        return true;
    do {
        unsigned x = win->at + lowest_bit(c);
        if (matches_at(&s->form, s->buf + x))
            return true;
        c &= c - 1;
    } while (c != 0);
    return false;
}

// Bits up to bit i (below 64) and it.
unsigned long long bits_through(unsigned i)
{
    return (2ull << i) - 1;
}

// Where the filter's pair is the text itself (a text of one or two bytes),
// every line that ends in the window is decided at once, without a branch for
// each: a line is printed when a pass or a colon at its start lies between the
// LF before it and its own. Subtracting those bits from the LF bits borrows
// from the LF above each, and only from it, so that the LFs the subtraction
// clears end the lines printed. The printed lines then go out a run at a time.
// The window's first line starts at *ps, holds a match already when found, and
// ends with the window's first LF; it and every other line must be shorter than
// a piece, and each printed one must end with CR LF, which it prints as it
// stands. Returns false, having done nothing, where that does not hold (and
// sets *bare_lf where a printed line ends in an LF alone); else
// sets *ps behind the window's last LF and adds the lines not printed since the
// last one printed to *misses (which it clears where one is printed). Without
// it, 'a' on the list of short lines took 1.07 times as long (bench/README.md).
bool walk_whole_lines(Scan *s, Window *win, unsigned *ps, bool found, unsigned *misses,
                      bool *bare_lf)
{
    unsigned at = win->at;
    unsigned long long lf = win->lf;
    if (at + lowest_bit(lf) - *ps >= PIECE_MAX)
        return false;
    unsigned k = (at - win->span_at) / 64;
    const unsigned char *buf = s->buf;
    // The line starts: behind each LF, and *ps where it lies in the window.
    unsigned long long starts = lf << 1;
    // The CRs that stand before an LF within its line.
    unsigned long long crs = s->span_cr[k] << 1;
    if (*ps >= at) {
        starts |= 1ull << (*ps - at);
        crs &= bits_from(*ps - at + 1);
    } else if (buf[at - 1] == CR) {
        crs |= 1;
    }
    found = found || buf[*ps] == ':';
    unsigned long long marks = (win->pass | (s->span_colon[k] & starts)) & ~lf;
    unsigned long long printed = (lf & ~(lf - marks)) | (found ? lf & (0 - lf) : 0);
    if ((printed & ~crs) != 0) {
        *bare_lf = true;
        return false;
    }
    unsigned long long unprinted = lf & ~printed;
    for (unsigned long long left = printed; left != 0;) {
        unsigned f = lowest_bit(left);
        // The run starts at the last line start up to its first LF, or at *ps,
        // where the line began before the window.
        unsigned long long up_to = starts & bits_through(f);
        unsigned start = at + highest_bit(up_to | 1);
        start = up_to != 0 ? start : *ps;
        unsigned long long next = unprinted & ~bits_through(f);
        unsigned long long run = left & (next != 0 ? (next & (0 - next)) - 1 : ~0ull);
        print_in_run(s, start, at + highest_bit(run) + 1);
        left &= ~run;
    }
    unsigned long long missed =
        printed != 0 ? unprinted & ~bits_through(highest_bit(printed)) : unprinted;
    if (printed != 0)
        *misses = 0;
    for (; missed != 0; missed &= missed - 1)
        ++*misses;
    *ps = at + highest_bit(lf) + 1;
    return true;
}

template <bool WHOLE_LINES>
unsigned walk(Scan *s, unsigned p, unsigned to, bool *in_run)
{
    unsigned len = s->form.len;
    unsigned reach = len > 8 ? len : 8;
    Window win;
    win.span_at = 0;
    win.span_words = 0;
    win.next_words = 2;
    win.limit = to > reach ? to - reach : 0;
    win.marks = WHOLE_LINES;
    if (!load_window(s, &win, p & ~63u))
        return p;
    // Lines of a few words each cost the walk over whole lines more than they
    // cost it a line at a time: it takes lists whose first word here holds three
    // line ends or more ('er' on the telephone list, a line end in 48 bytes,
    // took 1.10 to 1.18 times as long with it, bench/README.md).
    unsigned long long ends = win.lf & (win.lf - 1);
    bool bare_lf = !WHOLE_LINES || (ends & (ends - 1)) == 0;
    win.marks = !bare_lf;
    win.lf &= bits_from(p - win.at);
    win.pass &= bits_from(p - win.at);
    unsigned ps = p; // the piece start
    bool found = false;
    unsigned misses = 0;      // pieces not printed since the last one printed
    unsigned tried_at = NONE; // the window the walk over whole lines could not take
    // A list whose lines end in LF alone is walked a line at a time from its
    // first printed one on, and its spans go without CRs and colons.
    for (;;) {
        if (WHOLE_LINES && !bare_lf && win.lf != 0 && win.at != tried_at) {
            if (!walk_whole_lines(s, &win, &ps, found, &misses, &bare_lf)) {
                tried_at = win.at;
                win.marks = !bare_lf;
                continue;
            }
            if (s->stopped || ps >= to)
                return ps;
            if (misses > WALK_MISSES) {
                *in_run = false;
                return ps;
            }
            found = false;
            win.lf = 0;
            win.pass &= bits_from(ps - win.at);
            continue;
        }
        if (win.lf == 0 && win.at + 64 < ps + PIECE_MAX + 1) {
            // The piece goes on behind the window.
            if (!found)
                found = match_below(s, &win, ps + PIECE_MAX - len + 1);
            // A place let through that is left here would end behind the piece, or
            // start before its end, and so be part of no piece.
            if (!load_window(s, &win, win.at + 64))
                return ps;
            continue;
        }
        unsigned lf = win.lf != 0 ? win.at + lowest_bit(win.lf) : NONE;
        bool cr = lf != NONE && lf > ps && s->buf[lf - 1] == CR;
        unsigned visible_end = cr ? lf - 1 : lf;
        if (lf == NONE || visible_end - ps >= PIECE_MAX) {
            // A full piece: no LF within PIECE_MAX + 1 bytes of its start, or the
            // line's characters run on behind it.
            unsigned pe = ps + PIECE_MAX;
            if (!found)
                found = match_below(s, &win, pe - len + 1);
            if (found || s->buf[ps] == ':') {
                print_in_run(s, ps, pe);
                misses = 0;
            } else if (++misses > WALK_MISSES) {
                *in_run = false;
                return pe;
            }
            ps = pe;
        } else {
            if (!found)
                found = match_below(s, &win, lf);
            if (found || s->buf[ps] == ':') {
                if (cr)
                    print_in_run(s, ps, lf + 1);
                else
                    print_to_line_end(s, ps, lf);
                misses = 0;
            } else if (++misses > WALK_MISSES) {
                *in_run = false;
                return lf + 1;
            }
            ps = lf + 1;
            win.lf &= win.lf - 1;
        }
        if (s->stopped)
            return ps;
        found = false;
        win.pass &= bits_from(ps - win.at);
        if (ps >= to)
            return ps;
    }
}

} // namespace

// The walk over whole lines has a loop of its own: with one loop for both,
// '\201LLER' on the wide list, which it does not take, took 1.14 times as long
// (bench/README.md).
unsigned run_pieces(Scan *s, unsigned p, unsigned to, bool *in_run)
{
    return s->form.len <= 2 ? walk<true>(s, p, to, in_run) : walk<false>(s, p, to, in_run);
}
