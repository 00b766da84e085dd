// skip_search.cpp - the search from the text's end (Boyer and Moore, with the good-suffix rule).
#include "skip_search.h"

#include "bytes.h"

// Needs form already prepared from the same text, of at least one byte. good is built by comparing
// text bytes exactly, last from the form's spellings.
bool prepare_skips(Skips *skips, const SearchForm *form, const char *text)
{
    unsigned char *good = skips->good;
    short *last = skips->last;
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    int m = static_cast<int>(form->len);
    bool usable = true;
    for (unsigned b = 0; b < 256; b++)
        last[b] = -1;
    for (int i = 0; i < m; i++) {
        // Take a text with both '[' (91) and '{' (123): where '[' has mask 0x20, a line's '{'
        // matches either, which good, built on exact equality, does not allow for.
        if (t[i] >= 97 && t[i] <= 127 && mem_find(t, t[i] - 32, form->len) != nullptr)
            usable = false;
        if (i < m - 1) {
            last[form->want[i]] = static_cast<short>(i);
            if (form->mask[i] != 0)
                last[form->want[i] ^ 0x20] = static_cast<short>(i);
        }
    }
    // suffix[i]: the length of the longest text[..i] that the text ends with.
    int suffix[PIECE_MAX];
    suffix[m - 1] = m;
    int g = m - 1;
    int f = 0;
    for (int i = m - 2; i >= 0; i--) {
        // text[g+1..f] is known to equal the text's end, so an earlier answer is reused when it
        // stops short of g: in ABAB, suffix[0] copies suffix[2], which is 0.
        if (i > g && suffix[i + m - 1 - f] < i - g) {
            suffix[i] = suffix[i + m - 1 - f];
        } else {
            if (i < g)
                g = i;
            f = i;
            while (g >= 0 && t[g] == t[g + m - 1 - f])
                g--;
            suffix[i] = f - g;
        }
    }
    for (int i = 0; i < m; i++)
        good[i] = static_cast<unsigned char>(m);
    int j = 0;
    for (int i = m - 1; i >= 0; i--)
        if (suffix[i] == i + 1)
            for (; j < m - 1 - i; j++)
                if (good[j] == m)
                    good[j] = static_cast<unsigned char>(m - 1 - i);
    // Rising i lets the rightmost occurrence win, with the smallest move: in ABAB good[3] becomes
    // 3, then 1. Falling i would leave 3 and could jump over a match.
    for (int i = 0; i <= m - 2; i++)
        good[m - 1 - suffix[i]] = static_cast<unsigned char>(m - 1 - i);
    return usable;
}

unsigned find_skipping(const Skips *skips, const SearchForm *form, const unsigned char *buf,
                       unsigned p, unsigned end)
{
    const unsigned char *good = skips->good;
    const short *last = skips->last;
    unsigned m = form->len;
    for (unsigned x = p; x + m <= end;) {
        int i = static_cast<int>(m) - 1;
        while (i >= 0 && (buf[x + i] | form->mask[i]) == form->want[i])
            i--;
        if (i < 0)
            return x;
        int by_byte = i - last[buf[x + i]];
        // by_byte is negative when the line byte's last place lies behind i; good[i] is at least
        // 1, so x still advances.
        x += static_cast<unsigned>(good[i] > by_byte ? good[i] : by_byte);
    }
    return NONE;
}
