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
    // The first 8 bytes of want and mask as one word each, and keep8 to take
    // only those within the text.
    unsigned long long want8, mask8, keep8;
};

// text: 1 to PIECE_MAX bytes, zero-terminated.
void prepare_search_form(SearchForm *form, const char *text);

// How many bytes from the start of the text match at p; p[0..len) is readable.
unsigned matching_bytes(const SearchForm *form, const unsigned char *p);

// Whether the text's first 8 bytes, or all of a shorter one, match at p, in one
// compare; p[0..8) is readable.
inline bool first_bytes_match(const SearchForm *form, const unsigned char *p)
{
    unsigned long long v;
    __builtin_memcpy(&v, p, 8);
    return (((v | form->mask8) ^ form->want8) & form->keep8) == 0;
}

// Whether the text matches at p: its first 8 bytes at once, the rest one at a
// time. p[0..len) and p[0..8) are readable.
inline bool matches_at(const SearchForm *form, const unsigned char *p)
{
    return first_bytes_match(form, p) && (form->len <= 8 || matching_bytes(form, p) == form->len);
}
