// search_form.h - the search text as the block scan compares it: per byte, the match rule's mask.
#pragma once

#include "piece_reader.h"

// No place: what a search returns that finds nothing.
constexpr unsigned NONE = ~0u;

// A line byte b matches text byte i when (b | mask[i]) == want[i] (find_text.h).
struct SearchForm {
    unsigned len;
    unsigned char want[PIECE_MAX];
    unsigned char mask[PIECE_MAX];
};

// text: 1 to PIECE_MAX bytes, zero-terminated.
void prepare_search_form(SearchForm *form, const char *text);

// How many bytes from the start of the text match at p; p[0..len) is readable.
unsigned matching_bytes(const SearchForm *form, const unsigned char *p);
