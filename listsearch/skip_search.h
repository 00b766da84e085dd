// skip_search.h - the search from the text's end (Boyer and Moore), for texts that repeat themselves.
#pragma once

#include "search_form.h"

// Prepares the search for the text; returns whether it can take it, which needs
// that no two text bytes match one line byte unless they are equal.
bool prepare_skips(const SearchForm *form, const char *text);

// The first match start in buf[p..) that ends by end, or ~0u. Looks at each byte
// a few times at most.
unsigned find_skipping(const SearchForm *form, const unsigned char *buf, unsigned p, unsigned end);
