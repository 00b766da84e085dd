// filter_choice.h - the choice of the two text bytes that the block scan's filter looks for.
#pragma once

#include "scan_kernels.h"
#include "search_form.h"

struct Filter {
    BytePair pair; // a place passes when both bytes do (scan_kernels.h)
    unsigned at;   // text offset of the pair's first byte
    // The pair's bytes and a third, at their text offsets: what a match start
    // passes (scan_kernels.h).
    ByteTriple triple;
    // The same three bytes as the flag pass takes them, at their offsets from
    // the one nearest the text's start, which is lead bytes into the text and
    // comes first: the pass flags the block of a match start's byte lead.
    ByteTriple led;
    unsigned lead;
};

// Chooses from the bytes in p[0..n) (at most the first few thousand are
// counted) the text byte that matches fewest of them, the first in the text
// among equals, and then one by one the two text bytes that rule out most of the
// sample places where the first stands as in the text, among equals the one that
// matches fewest bytes. The pair is the first two; for a text of one byte, or
// two, the triple has a byte again.
void choose_filter(Filter *filter, const SearchForm *form, const unsigned char *p, unsigned n);
