// filter_choice.h - the choice of the two text bytes that the block scan's filter looks for.
#pragma once

#include "bytes.h"
#include "search_form.h"

struct Filter {
    BytePair pair; // a place passes when both bytes do (bytes.h)
    unsigned at;   // text offset of the pair's first byte
    // The pair's bytes and the next rarest, at their text offsets: what flags
    // the blocks that may hold a match start (bytes.h).
    ByteTriple triple;
};

// Chooses the two text bytes that match fewest of the bytes in p[0..n) (at most
// the first few thousand are counted), the first in the text among equals; both
// the same byte for a text of one. The triple adds the third of them, or again
// one of the two for a shorter text.
void choose_filter(Filter *filter, const SearchForm *form, const unsigned char *p, unsigned n);
