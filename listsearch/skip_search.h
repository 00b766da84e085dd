// skip_search.h - the search from the text's end (Boyer and Moore), for texts that repeat themselves.
#pragma once

#include "search_form.h"

// When the text's bytes behind i matched and byte i did not, the text moves on by
// good[i], or by as much as puts its last byte before its end that matches the
// line byte there (at last[b], or -1) under it, whichever is more.
struct Skips {
    unsigned char good[PIECE_MAX];
    short last[256];
};

// Prepares the search for the text; returns whether it can take it, which needs
// that no two text bytes match one line byte unless they are equal.
bool prepare_skips(Skips *skips, const SearchForm *form, const char *text);

// The first match start in buf[p..) that ends by end, or NONE. Looks at each
// byte a few times at most.
unsigned find_skipping(const Skips *skips, const SearchForm *form, const unsigned char *buf,
                       unsigned p, unsigned end);
