// search_form.cpp - the search text as the block scan compares it: per byte, the match rule's mask.
#include "search_form.h"

#include "bytes.h"
#include "find_text.h"

// ORs each text byte with its mask because the compares OR the line byte the same way: with mask
// 0x20, 'E' (0x45) gives want 0x65, which line bytes 0x45 and 0x65 both reach.
void prepare_search_form(SearchForm *form, const char *text)
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    unsigned n = str_len(text);
    form->len = n;
    for (unsigned i = 0; i < n; i++) {
        form->mask[i] = text_fold(t[i]);
        form->want[i] = static_cast<unsigned char>(t[i] | form->mask[i]);
    }
    unsigned char w8[8], m8[8], k8[8];
    for (unsigned i = 0; i < 8; i++) {
        w8[i] = i < n ? form->want[i] : 0;
        m8[i] = i < n ? form->mask[i] : 0;
        // Zero behind a short text makes first_bytes_match ignore the line bytes there: a text of
        // three bytes leaves five ignored.
        k8[i] = i < n ? 0xff : 0;
    }
    __builtin_memcpy(&form->want8, w8, 8);
    __builtin_memcpy(&form->mask8, m8, 8);
    __builtin_memcpy(&form->keep8, k8, 8);
}

unsigned matching_bytes(const SearchForm *form, const unsigned char *p)
{
    unsigned i = 0;
    while (i < form->len && (p[i] | form->mask[i]) == form->want[i])
        i++;
    return i;
}
