// span_walk.cpp - the block scan where line after line is printed: bits of line ends and filter passes.
//
// Bits for 64 bytes at a time of where LFs are and where the filter lets a match
// start through are made for a span of bytes in one vector loop, so that a line
// printed costs a few bit steps and one check of the first place in it let through.
#include "span_walk.h"

#include "dos_chars.h"
#include "scan_output.h"

namespace {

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
bool load_window(Scan *s, Window *win, unsigned at)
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
        s->kernels->span_bits(s->buf + at, LF, s->buf + at + s->filter.at, &s->filter.pair, words,
                              s->span_lf, s->span_pass);
        win->span_at = at;
        win->span_words = words;
    }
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

// Whether the text matches at p: its first 8 bytes at once, the rest one at a
// time.
bool matches_at(const Scan *s, const unsigned char *p)
{
    const SearchForm *form = &s->form;
    unsigned long long v;
    __builtin_memcpy(&v, p, 8);
    if (((v | s->mask8) ^ s->want8) & s->keep8) {
        return false;
    }
    if (form->len <= 8)
        return true;
    return matching_bytes(form, p) == form->len;
}

// Whether a place let through below buf index limit is a match: every place
// checked is cleared.
bool match_below(Scan *s, Window *win, unsigned limit)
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
        unsigned x = win->at + static_cast<unsigned>(__builtin_ctzll(c));
        if (matches_at(s, s->buf + x))
            return true;
        c &= c - 1;
    } while (c != 0);
    return false;
}

} // namespace

void prepare_span_walk(Scan *s)
{
    const SearchForm *form = &s->form;
    unsigned char w8[8], m8[8], k8[8];
    for (unsigned i = 0; i < 8; i++) {
        w8[i] = i < form->len ? form->want[i] : 0;
        m8[i] = i < form->len ? form->mask[i] : 0;
        k8[i] = i < form->len ? 0xff : 0;
    }
    __builtin_memcpy(&s->want8, w8, 8);
    __builtin_memcpy(&s->mask8, m8, 8);
    __builtin_memcpy(&s->keep8, k8, 8);
}

unsigned run_pieces(Scan *s, unsigned p, unsigned to, bool *in_run)
{
    unsigned len = s->form.len;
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
    for (;;) {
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
        unsigned lf = win.lf != 0 ? win.at + static_cast<unsigned>(__builtin_ctzll(win.lf)) : NONE;
        unsigned visible_end = lf;
        if (lf != NONE && lf > ps && s->buf[lf - 1] == CR)
            visible_end = lf - 1;
        if (lf == NONE || visible_end - ps >= PIECE_MAX) {
            // A full piece: no LF within PIECE_MAX + 1 bytes of its start, or the
            // line's characters run on behind it.
            unsigned pe = ps + PIECE_MAX;
            if (!found)
                found = match_below(s, &win, pe - len + 1);
            if (!found && s->buf[ps] != ':') {
                *in_run = false;
                return pe;
            }
            print_bytes(s, ps, pe);
            ps = pe;
        } else {
            if (!found)
                found = match_below(s, &win, lf);
            if (!found && s->buf[ps] != ':') {
                *in_run = false;
                return lf + 1;
            }
            print_to_line_end(s, ps, lf);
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
