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
    unsigned rarest = 0;
    unsigned second = NONE;
    unsigned rarest_count = NONE;
    unsigned second_count = NONE;
    for (unsigned i = 0; i < form->len; i++) {
        unsigned c = byte_count[form->want[i]];
        if (form->mask[i] != 0)
            c += byte_count[form->want[i] ^ 0x20];
        if (c < rarest_count) {
            second = rarest_count == NONE ? NONE : rarest;
            second_count = rarest_count;
            rarest = i;
            rarest_count = c;
        } else if (c < second_count) {
            second = i;
            second_count = c;
        }
    }
    if (second == NONE)
        second = rarest;
    unsigned a = rarest < second ? rarest : second;
    unsigned b = rarest < second ? second : rarest;
    filter->at = a;
    filter->pair.gap = b - a;
    filter->pair.want1 = form->want[a];
    filter->pair.mask1 = form->mask[a];
    filter->pair.want2 = form->want[b];
    filter->pair.mask2 = form->mask[b];
}
