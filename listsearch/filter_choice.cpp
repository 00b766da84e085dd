// filter_choice.cpp - the choice of the two text bytes that the block scan's filter looks for.
#include "filter_choice.h"

namespace {

// Enough bytes to tell common from rare, few enough to cost little per choice.
constexpr unsigned COUNTED_MAX = 8192;

// Sample places where the text's rarest byte stands as in the text, for the
// choice of the bytes that go with it: bytes that come together in the list,
// such as the letters of one word, rule out fewer places than their counts
// promise, so the others are chosen by how many of these places they rule out.
constexpr unsigned PLACES_MAX = 64;

bool passes(const SearchForm *form, unsigned i, unsigned char b)
{
    return (b | form->mask[i]) == form->want[i];
}

unsigned bytes_matching(const unsigned short *byte_count, const SearchForm *form, unsigned i)
{
    unsigned c = byte_count[form->want[i]];
    if (form->mask[i] != 0)
        c += byte_count[form->want[i] ^ 0x20];
    return c;
}

} // namespace

void choose_filter(Filter *filter, const SearchForm *form, const unsigned char *p, unsigned n)
{
    unsigned counted = n < COUNTED_MAX ? n : COUNTED_MAX;
    unsigned short byte_count[256] = {};
    unsigned places[PLACES_MAX];
    for (unsigned i = 0; i < counted; i++)
        byte_count[p[i]]++;
    // The text byte that matches fewest, the first in the text among equals;
    // then the two that leave fewest of its places, fewest bytes among equals.
    unsigned rank[3] = {0, NONE, NONE};
    for (unsigned i = 1; i < form->len; i++)
        if (bytes_matching(byte_count, form, i) < bytes_matching(byte_count, form, rank[0]))
            rank[0] = i;
    unsigned kept = 0;
    for (unsigned i = rank[0]; i + form->len - rank[0] <= n && i < counted && kept < PLACES_MAX;
         i++)
        if (passes(form, rank[0], p[i]))
            places[kept++] = i - rank[0];
    for (unsigned r = 1; r < 3; r++) {
        unsigned best_left = NONE, best_bytes = NONE;
        for (unsigned i = 0; i < form->len; i++) {
            if (i == rank[0] || i == rank[1])
                continue;
            unsigned left = 0;
            for (unsigned k = 0; k < kept; k++)
                left += passes(form, i, p[places[k] + i]);
            unsigned bytes = bytes_matching(byte_count, form, i);
            if (left < best_left || (left == best_left && bytes < best_bytes)) {
                rank[r] = i;
                best_left = left;
                best_bytes = bytes;
            }
        }
        // A text of one or two bytes has them again in the places left.
        if (rank[r] == NONE) {
            rank[r] = rank[r - 1];
            continue;
        }
        unsigned still = 0;
        for (unsigned k = 0; k < kept; k++)
            if (passes(form, rank[r], p[places[k] + rank[r]]))
                places[still++] = places[k];
        kept = still;
    }
    unsigned a = rank[0] < rank[1] ? rank[0] : rank[1];
    unsigned b = rank[0] < rank[1] ? rank[1] : rank[0];
    filter->at = a;
    filter->pair.gap = b - a;
    filter->pair.want1 = form->want[a];
    filter->pair.mask1 = form->mask[a];
    filter->pair.want2 = form->want[b];
    filter->pair.mask2 = form->mask[b];
    unsigned first = 0;
    for (unsigned r = 0; r < 3; r++) {
        filter->triple.at[r] = rank[r];
        filter->triple.want[r] = form->want[rank[r]];
        filter->triple.mask[r] = form->mask[rank[r]];
        if (rank[r] < rank[first])
            first = r;
    }
    filter->lead = rank[first];
    for (unsigned r = 0; r < 3; r++) {
        unsigned from = r == 0 ? first : r == first ? 0 : r;
        filter->led.at[r] = rank[from] - filter->lead;
        filter->led.want[r] = form->want[rank[from]];
        filter->led.mask[r] = form->mask[rank[from]];
    }
}
