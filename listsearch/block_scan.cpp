// block_scan.cpp - the list scan over whole blocks of the list: lines are worked out only around a find.
//
// The list's bytes come into view a block at a time. Each block is cut at its
// first Ctrl-Z; only whole lines are scanned, and the unfinished last line comes
// again at the front of the next view, so that a CR LF pair split across two
// reads is seen whole. A line too long for the view is passed on a piece at a time.
//
// A piece is the same as the piece reader's: PIECE_MAX characters of the text as
// the DOS stream delivers it, in which a CR directly before an LF is gone. Since
// texts with CR or LF are not taken here, that CR can be part of no match, and
// every piece starts PIECE_MAX * k raw bytes after its line start; only where
// the line end falls does the raw piece hold one byte more. A printed piece is
// its own raw bytes, except that an LF without a CR before it is printed as CR LF.
//
// One pass over each chunk of the view (scan_kernels.h) flags its 64-byte blocks
// that hold a zero byte, a Ctrl-Z or a colon, or the byte of a place where three
// bytes of the text (filter_choice.h) stand as in the text; the searches after it
// look at the flagged blocks alone, so that a list with few finds is read once.
// Where many blocks are flagged the chunks go without for a while. Outside the
// flagged blocks matches are found by a filter on two of those bytes. A text that
// repeats itself can make the check behind the filter cost the text's length at
// each place; once the checks cost more than a few times the bytes passed, the
// search goes on from the text's end (skip_search.h). Where line after line is
// printed, the lines are taken as they come (span_walk.h). docs/list-scan.md
// draws the whole scan, with what each of these measured.
#include "block_scan.h"

#include "bit_words.h"
#include "bytes.h"
#include "dos_chars.h"
#include "platform.h"
#include "scan_output.h"
#include "span_walk.h"

namespace {

// Chunks that go without flags after one where more than an eighth of the blocks
// were flagged. With an eighth flagged, the searches behind the pass go through
// most of the chunk's bytes anyway, at the speed of the pass; the 15 chunks
// (480 KiB) after it, with one flagged again now and then, are how far a list
// whose lines all print goes on like that. Without it, 'er' on the telephone
// list took 1.13 times as long and 'rm ' 1.04 (bench/README.md).
constexpr unsigned UNFLAGGED_RUN = 15;

// The most of an unfinished line that a chunk's flags take in with the chunk
// (scan_state.h sizes the flags for it).
constexpr unsigned HEAD_FLAGGED = HEAD_BLOCKS * 64;

unsigned index_of(const Scan *s, const unsigned char *p)
{
    return static_cast<unsigned>(p - s->buf);
}

// Moves w on to the first word of flags from w on that holds a flagged block,
// with set its bits (those of w as given); false where none is left. Most
// words of a sparse text's chunk are clear: the next one that is not comes
// from the words' own bits.
inline bool flagged_word(const Scan *s, unsigned *w, unsigned long long *set)
{
    if (*set != 0)
        return true;
    unsigned long long later = s->flag_words & (~1ull << *w);
    if (later == 0)
        return false;
    *w = lowest_bit(later);
    *set = s->flags[*w];
    return true;
}

// Where a search of buf[q..end) must look: returns the first place at or after q
// that the flags do not rule out, or end, and sets *to to the end of a stretch
// from there that they do not rule out.
unsigned next_stretch(const Scan *s, unsigned q, unsigned end, unsigned *to)
{
    *to = end;
    if (q < s->flag_from) {
        if (s->flag_from < end)
            *to = s->flag_from;
        return q;
    }
    if (q >= s->flag_end)
        return q;
    unsigned blocks = (s->flag_end - s->flag_from) / 64;
    unsigned k = (q - s->flag_from) / 64;
    unsigned w = k / 64;
    unsigned long long set = s->flags[w] & (~0ull << (k % 64));
    if (!flagged_word(s, &w, &set))
        return s->flag_end < end ? s->flag_end : end;
    k = 64 * w + lowest_bit(set);
    unsigned start = s->flag_from + 64 * k;
    if (start < q)
        start = q;
    if (start >= end)
        return end;
    // The stretch ends at the first clear flag in the word, or with the word;
    // flags past the last block are clear, and what lies past it is searched.
    unsigned long long clear = ~s->flags[w] & (~0ull << (k % 64));
    unsigned stop = clear != 0 ? 64 * w + lowest_bit(clear) : 64 * w + 64;
    if (stop < blocks && s->flag_from + 64 * stop < end)
        *to = s->flag_from + 64 * stop;
    return start;
}

// The first byte in buf[q..to) of which the flagged blocks' bits of the kind
// are set, or NONE. [q, to) lies in flagged blocks.
unsigned first_flagged(const Scan *s, unsigned q, unsigned to, unsigned long long BlockBits::*kind)
{
    unsigned k = (q - s->flag_from) / 64;
    unsigned long long bits = s->block_bits[k].*kind & (~0ull << (q - s->flag_from) % 64);
    for (;;) {
        unsigned at = s->flag_from + 64 * k;
        if (bits != 0) {
            unsigned found = at + lowest_bit(bits);
            return found < to ? found : NONE;
        }
        if (to - at <= 64)
            return NONE;
        bits = s->block_bits[++k].*kind;
    }
}

// Where a flagged stretch from q to to ends within the flags.
unsigned flagged_end(const Scan *s, unsigned to)
{
    return to < s->flag_end ? to : s->flag_end;
}

bool in_flags(const Scan *s, unsigned q)
{
    return q >= s->flag_from && q < s->flag_end;
}

// A text that repeats itself lets the filter through at nearly every place, and
// the check behind it then costs up to the text's length at each: once checked
// bytes compared are more than twice the bytes passed, and twice the text's
// length for the first few places, the search from the text's end, which looks
// at each byte a few times at most, takes over. Without it, 'AB' 30 times on
// periodic.txt took 40 times as long (bench/README.md).
bool checks_outweigh(const Scan *s, unsigned checked, unsigned passed)
{
    return checked > 2 * passed + 2 * s->form.len && s->skips_usable;
}

// The first match start at or after p that ends within the region, or NONE;
// the search behind the last answer.
[[gnu::noinline]] unsigned search_match(Scan *s, unsigned p)
{
    const Filter *f = &s->filter;
    unsigned len = s->form.len;
    unsigned lead = f->lead;
    unsigned end = s->region_end;
    unsigned found = NONE;
    unsigned q = p;
    unsigned checked = 0; // bytes compared behind the filter
    while (end - q >= len) {
        if (checks_outweigh(s, checked, q - p)) {
            found = find_skipping(&s->skips, &s->form, s->buf, q, end);
            break;
        }
        // Match starts in [q, end - len] that the flags do not rule out: the
        // flags are those of each start's byte lead.
        unsigned to;
        unsigned led = next_stretch(s, q + lead, end - len + 1 + lead, &to);
        if (led > end - len + lead)
            break;
        q = led - lead;
        to -= lead;
        unsigned start;
        if (in_flags(s, led) && s->flagged_any.places == 0) {
            q = s->flag_end - lead;
            continue;
        }
        if (in_flags(s, led)) {
            // A flagged block: the match starts from base where the triple passes,
            // which take in those whose byte lead is in the block. base is less
            // than 64 bytes before q.
            unsigned k = (led - s->flag_from) / 64;
            unsigned block = s->flag_from + 64 * k;
            unsigned base = block >= lead ? block - lead : 0;
            unsigned long long bits = s->block_bits[k].places >> (q - base);
            if (bits == 0) {
                q = base + 64;
                continue;
            }
            start = q + lowest_bit(bits);
            if (start > end - len)
                break;
        } else {
            // Candidates x for the filter's first byte are at start + at.
            const unsigned char *hit =
                s->kernels->find_pair(s->buf + q + f->at, to - q + f->pair.gap, &f->pair);
            if (hit == nullptr) {
                q = to;
                continue;
            }
            start = index_of(s, hit) - f->at;
        }
        unsigned same = matching_bytes(&s->form, s->buf + start);
        if (same == len) {
            found = start;
            break;
        }
        checked += same + 1;
        q = start + 1;
    }
    s->match_from = p;
    s->match_at = found;
    return found;
}

// The first match start at or after p that ends within the region, or NONE.
// Most calls are answered by the last search, inline.
inline unsigned next_match(Scan *s, unsigned p)
{
    if (s->match_from <= p && (s->match_at == NONE || s->match_at >= p))
        return s->match_at;
    return search_match(s, p);
}

// Whether the colon at c, at or after p, a piece start, may begin a piece. A
// colon less than PIECE_MAX bytes behind a line start (or behind p) begins
// none; the others need their line looked at.
bool may_begin_piece(const Scan *s, unsigned p, unsigned c)
{
    return c == p || s->buf[c - 1] == LF ||
           (c - p >= PIECE_MAX && mem_find_last(s->buf + c - PIECE_MAX, LF, PIECE_MAX) == nullptr);
}

// The first ":" at or after p that may begin a piece, or NONE.
[[gnu::noinline]] unsigned search_colon(Scan *s, unsigned p)
{
    unsigned found = NONE;
    unsigned q = p;
    while (q < s->region_end) {
        unsigned to;
        q = next_stretch(s, q, s->region_end, &to);
        if (q >= s->region_end)
            break;
        unsigned c;
        if (in_flags(s, q)) {
            unsigned in_end = flagged_end(s, to);
            c = s->flagged_any.colons != 0 ? first_flagged(s, q, in_end, &BlockBits::colons) : NONE;
            if (c == NONE) {
                q = in_end;
                continue;
            }
        } else {
            const unsigned char *hit = mem_find(s->buf + q, ':', to - q);
            if (hit == nullptr) {
                q = to;
                continue;
            }
            c = index_of(s, hit);
        }
        if (may_begin_piece(s, p, c)) {
            found = c;
            break;
        }
        q = c + 1;
    }
    s->colon_from = p;
    s->colon_at = found;
    return found;
}

inline unsigned next_colon(Scan *s, unsigned p)
{
    if (s->colon_from <= p && (s->colon_at == NONE || s->colon_at >= p))
        return s->colon_at;
    return search_colon(s, p);
}

// The first match start or colon that may begin a piece at or after p, or
// NONE, from the two searches.
unsigned next_by_searches(Scan *s, unsigned p)
{
    unsigned m = next_match(s, p);
    unsigned c = next_colon(s, p);
    return m < c ? m : c;
}

// The first place at or after p where a line may be printed: a match start or
// a colon that may begin a piece, or NONE; p is a piece start, and the flags
// reach past the region's end. One walk over the flagged blocks' bits in order
// takes both: a place's bit stands for the byte lead of its match, which lies
// in the match's line, so that taking the two kinds by bit leaves the lines in
// order. Once the first find is known, the match search's answer is set with
// it where it says what that search would. Two searches, each with its own walk
// over the flags, had made 'EXT 0815' on the wide list take 1.11 times as long,
// 'x0815' on the telephone list 1.05 and 'kraus' 1.23 (bench/README.md).
unsigned walk_flagged(Scan *s, unsigned p)
{
    unsigned len = s->form.len;
    unsigned lead = s->filter.lead;
    unsigned end = s->region_end;
    unsigned checked = 0; // bytes compared behind the flags
    unsigned k = (p - s->flag_from) / 64;
    unsigned w = k / 64;
    unsigned long long set = s->flags[w] & (~0ull << (k % 64));
    while (flagged_word(s, &w, &set)) {
        k = 64 * w + lowest_bit(set);
        set &= set - 1;
        unsigned b = s->flag_from + 64 * k;
        if (b >= end)
            break;
        unsigned base = b >= lead ? b - lead : 0;
        unsigned long long colons = s->block_bits[k].colons;
        unsigned long long places = s->block_bits[k].places;
        if (b < p)
            colons &= ~0ull << (p - b);
        if (base < p)
            places = p - base < 64 ? places & ~0ull << (p - base) : 0;
        for (unsigned long long left = colons | places; left != 0; left &= left - 1) {
            unsigned i = lowest_bit(left);
            unsigned start = base + i;
            if ((places >> i & 1) != 0 && start < end && end - start >= len) {
                const unsigned char *at = s->buf + start;
                unsigned same;
                if (end - start < 8)
                    same = matching_bytes(&s->form, at);
                else if (!first_bytes_match(&s->form, at))
                    same = 0;
                else
                    same = len <= 8 ? len : matching_bytes(&s->form, at);
                if (same == len) {
                    s->match_from = p;
                    s->match_at = start;
                    return start;
                }
                // A text that repeats itself: the searches, which go on from the
                // text's end, take over.
                checked += same + 1;
                if (checks_outweigh(s, checked, start - p))
                    return next_by_searches(s, p);
            }
            unsigned c = b + i;
            if ((colons >> i & 1) == 0)
                continue;
            if (c >= end)
                return NONE;
            if (may_begin_piece(s, p, c))
                return c;
        }
    }
    s->match_from = p;
    s->match_at = NONE;
    return NONE;
}

// The first place at or after p where a line may be printed, or NONE; p is a
// piece start.
unsigned next_find(Scan *s, unsigned p)
{
    if (in_flags(s, p) && s->flag_end >= s->region_end)
        return walk_flagged(s, p);
    return next_by_searches(s, p);
}

void set_region(Scan *s, unsigned end)
{
    s->region_end = end;
    s->match_from = NONE;
    s->colon_from = NONE;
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
    // A piece that begins with ":" is printed whatever it holds.
    if (s->buf[start] != ':') {
        unsigned limit = zero != NONE ? zero : visible_end;
        unsigned m = next_match(s, start);
        if (m == NONE || m + s->form.len > limit)
            return false;
    }
    if (zero != NONE)
        print_bytes(s, start, zero);
    else if (lf != NONE)
        print_to_line_end(s, start, lf);
    else
        print_bytes(s, start, end);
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
// without searching back for their starts, until a few in a row are not printed
// (without that, 'rm ' on the telephone list took 1.38 times as long).
void scan_lines(Scan *s, unsigned from, unsigned to)
{
    set_region(s, to);
    unsigned p = from;
    bool in_run = false;
    while (p < to && !s->stopped) {
        if (in_run && !s->has_zero) {
            p = run_pieces(s, p, to, &in_run);
            if (p >= to || s->stopped)
                break;
            if (!in_run)
                continue;
        }
        unsigned start = p;
        unsigned at = p;
        if (!in_run) {
            at = next_find(s, p);
            if (at == NONE)
                break;
            // Most finds of a sparse text are colons at their line's start.
            if (at > p && s->buf[at - 1] == LF) {
                start = at;
            } else {
                const unsigned char *before = mem_find_last(s->buf + p, LF, at - p);
                if (before != nullptr)
                    start = index_of(s, before) + 1;
            }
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
    unsigned q = from;
    // The flagged blocks hold the stops the flags know of.
    if (s->flagged_any.stops == 0 && in_flags(s, from))
        q = s->flag_end;
    while (q < to) {
        unsigned stop;
        q = next_stretch(s, q, to, &stop);
        if (q >= to)
            break;
        const unsigned char *hit;
        if (in_flags(s, q)) {
            unsigned in_end = flagged_end(s, stop);
            unsigned at = first_flagged(s, q, in_end, &BlockBits::stops);
            if (at == NONE) {
                q = in_end;
                continue;
            }
            hit = s->buf + at;
        } else {
            hit = s->kernels->find_stop(s->buf + q, stop - q);
            if (hit == nullptr) {
                q = stop;
                continue;
            }
        }
        if (*hit == 0) {
            s->has_zero = true;
            hit = mem_find(hit, CTRL_Z, to - index_of(s, hit));
        }
        return hit != nullptr ? index_of(s, hit) : to;
    }
    return to;
}

// Flags the 64-byte blocks of the chunk buf[from..to) that hold a byte a search
// looks for or a place where a match may start; the view's bytes end at len.
void flag_chunk(Scan *s, unsigned from, unsigned to, unsigned len)
{
    // The searches take the places in flagged blocks from the triple, which
    // reads reach bytes past them (the pass reads reach - lead past them).
    const ByteTriple *t = &s->filter.triple;
    unsigned reach = t->at[0] > t->at[1] ? t->at[0] : t->at[1];
    reach = reach > t->at[2] ? reach : t->at[2];
    unsigned blocks = (to - from) / 64;
    if (len - from < 64 * blocks + reach)
        blocks = len - from >= reach ? (len - from - reach) / 64 : 0;
    s->flag_from = from;
    s->flag_end = from;
    // Where many blocks are flagged, the flags save less than they cost: the
    // chunks after such a one go without, and now and then one is flagged again.
    if (s->unflagged_chunks > 0) {
        s->unflagged_chunks--;
        return;
    }
    s->kernels->flag_blocks(s->buf + from, &s->filter.led, blocks, s->flags);
    s->flag_end = from + 64 * blocks;
    FlaggedBlocks flagged =
        s->kernels->flagged_bits(s->buf, from, s->filter.lead, t, s->flags, blocks, s->block_bits);
    s->flag_words = flagged.words;
    s->flagged_any = flagged.any;
    if (flagged.count > blocks / 8)
        s->unflagged_chunks = UNFLAGGED_RUN;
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

void start_block_scan(Scan *s, const char *text)
{
    s->kernels = choose_scan_kernels();
    prepare_search_form(&s->form, text);
    s->skips_usable = prepare_skips(&s->skips, &s->form, text);
    s->filter_chosen = false;
    s->run_start = s->run_end = 0;
    s->unflagged_chunks = 0;
    s->stopped = false;
}

unsigned scan_view(Scan *s, const unsigned char *buf, unsigned len, bool *ended)
{
    s->buf = buf;
    s->has_zero = false;
    s->flag_from = s->flag_end = 0;
    // One pass over each chunk flags its blocks for the check for zero bytes and
    // Ctrl-Z and for the searches, which look at the flagged blocks alone.
    unsigned done = 0;
    for (unsigned from = 0; from < len && !s->stopped;) {
        unsigned to = from + CHUNK < len ? from + CHUNK : len;
        if (!s->filter_chosen) {
            choose_filter(&s->filter, &s->form, buf + from, to - from);
            s->filter_chosen = true;
        }
        // The unfinished line the chunk before left, when it is short, is flagged
        // with this chunk, so that its search needs no filter of its own.
        unsigned flag_at = from;
        if (from - done <= HEAD_FLAGGED)
            flag_at = from - (from - done + 63) / 64 * 64;
        flag_chunk(s, flag_at, to, len);
        unsigned end = check_bytes(s, from, to);
        if (end < to) {
            len = end;
            *ended = true;
            break;
        }
        const unsigned char *last = mem_find_last(buf + from, LF, to - from);
        if (last != nullptr) {
            unsigned lines_end = index_of(s, last) + 1;
            scan_lines(s, done, lines_end);
            done = lines_end;
        }
        from = to;
    }
    if (*ended) {
        if (!s->filter_chosen) {
            choose_filter(&s->filter, &s->form, buf, len);
            s->filter_chosen = true;
        }
        scan_lines(s, done, len);
        done = len;
    }
    // A line longer than the view is passed on a piece at a time. A piece is
    // whole once the byte behind it is here and is no LF.
    while (!*ended && len - done > PIECE_MAX && !s->stopped) {
        set_region(s, done + PIECE_MAX);
        scan_piece(s, done, done + PIECE_MAX, done + PIECE_MAX, NONE);
        done += PIECE_MAX;
    }
    flush_run(s);
    return done;
}

bool scan_blocks(int handle, unsigned char *buf, unsigned size, const char *text)
{
    Scan scan;
    Scan *s = &scan;
    start_block_scan(s, text);
    unsigned len = 0; // bytes in buf
    bool ended = false;
    bool read_ok = true;
    while (!ended && !block_scan_stopped(s)) {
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
        unsigned done = scan_view(s, buf, len, &ended);
        // What is left is less than a piece: no line end, and at most PIECE_MAX bytes.
        len -= done;
        for (unsigned i = 0; i < len; i++)
            buf[i] = buf[done + i];
    }
    return read_ok;
}

bool block_scan_stopped(const Scan *s)
{
    return s->stopped;
}
