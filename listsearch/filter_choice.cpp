// filter_choice.cpp - the choice of the two text bytes that the block scan's filter looks for.
#include "filter_choice.h"

namespace {

constexpr unsigned NONE = ~0u;
// Enough bytes to tell common from rare, few enough to cost little per choice.
constexpr unsigned COUNTED_MAX = 8192;

unsigned short byte_count[256];

} // namespace

void choose_filter(Filter *filter, const SearchForm *form, const unsigned char *p, unsigned n)
{
    for (unsigned short &c : byte_count)
        c = 0;
    for (unsigned i = 0; i < n && i < COUNTED_MAX; i++)
        byte_count[p[i]]++;
    // The three text bytes that match fewest, in order; the first in the text among equals.
    unsigned rank[3] = {NONE, NONE, NONE};
    unsigned count[3] = {NONE, NONE, NONE};
    for (unsigned i = 0; i < form->len; i++) {
        unsigned c = byte_count[form->want[i]];
        if (form->mask[i] != 0)
            c += byte_count[form->want[i] ^ 0x20];
        for (unsigned r = 0; r < 3; r++)
            if (c < count[r]) {
                for (unsigned m = 2; m > r; m--) {
                    rank[m] = rank[m - 1];
                    count[m] = count[m - 1];
                }
                rank[r] = i;
                count[r] = c;
                break;
            }
    }
    // A text of one or two bytes has them again in the places left.
    for (unsigned r = 1; r < 3; r++)
        if (rank[r] == NONE)
            rank[r] = rank[r - 1];
    unsigned a = rank[0] < rank[1] ? rank[0] : rank[1];
    unsigned b = rank[0] < rank[1] ? rank[1] : rank[0];
    filter->at = a;
    filter->pair.gap = b - a;
    filter->pair.want1 = form->want[a];
    filter->pair.mask1 = form->mask[a];
    filter->pair.want2 = form->want[b];
    filter->pair.mask2 = form->mask[b];
    for (unsigned r = 0; r < 3; r++) {
        filter->triple.at[r] = rank[r];
        filter->triple.want[r] = form->want[rank[r]];
        filter->triple.mask[r] = form->mask[rank[r]];
    }
}
