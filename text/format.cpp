// format.cpp - the printf-style formatter: %s, %d, %u and %% with "-" and a width.
#include "format.h"

#include <limits.h>

namespace {

// The widest width taken from a format; keeps the width arithmetic from wrapping.
constexpr unsigned MAX_WIDTH = 0xFFFF;

unsigned room(const FormatOut *out)
{
    return static_cast<unsigned>(out->end - out->next);
}

// Each piece goes in with one copy or fill of the C library's (on MS-DOS a
// repeated string instruction), not byte by byte: TABSCAN's lines are made of
// short pieces, and their cost is the cost of the lines. A text of nullptr puts
// in n blanks.
void put_text(FormatOut *out, const char *text, unsigned n)
{
    for (;;) {
        unsigned part = n < room(out) ? n : room(out);
        if (text != nullptr) {
            __builtin_memcpy(out->next, text, part);
            text += part;
        } else {
            __builtin_memset(out->next, ' ', part);
        }
        out->next += part;
        n -= part;
        if (n == 0)
            return;
        out->more(out);
    }
}

// Writes text padded with blanks to width, on the left unless left_justify.
unsigned put_field(FormatOut *out, const char *text, unsigned n, unsigned width, bool left_justify)
{
    unsigned pad = width > n ? width - n : 0;
    if (!left_justify)
        put_text(out, nullptr, pad);
    put_text(out, text, n);
    if (left_justify)
        put_text(out, nullptr, pad);
    return n + pad;
}

// Writes the decimal digits of v backwards from end, with a minus sign in front when
// negative; returns where the text starts.
char *to_decimal(char *end, unsigned v, bool negative)
{
    char *p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    return p;
}

} // namespace

unsigned format_v(FormatOut *out, const char *fmt, va_list ap)
{
    unsigned total = 0;
    const char *p = fmt;
    const char *fmt_end = fmt + __builtin_strlen(fmt);
    for (;;) {
        const char *conv_start =
            static_cast<const char *>(__builtin_memchr(p, '%', static_cast<unsigned>(fmt_end - p)));
        const char *stop = conv_start != nullptr ? conv_start : fmt_end;
        unsigned n = static_cast<unsigned>(stop - p);
        put_text(out, p, n);
        total += n;
        if (conv_start == nullptr)
            return total;
        p = conv_start + 1;
        bool left_justify = false;
        while (*p == '-') {
            left_justify = true;
            p++;
        }
        unsigned width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + static_cast<unsigned>(*p - '0');
            if (width > MAX_WIDTH)
                width = MAX_WIDTH;
            p++;
        }
        // Room for the digits of the widest unsigned and a sign.
        char digits[sizeof(unsigned) * CHAR_BIT / 3 + 2];
        char *end = digits + sizeof digits;
        switch (*p) {
        case 's': {
            const char *s = va_arg(ap, const char *);
            if (s == nullptr)
                s = "(null)";
            total +=
                put_field(out, s, static_cast<unsigned>(__builtin_strlen(s)), width, left_justify);
            break;
        }
        case 'd': {
            int v = va_arg(ap, int);
            // Negating in unsigned arithmetic keeps INT_MIN right.
            unsigned magnitude = static_cast<unsigned>(v);
            if (v < 0)
                magnitude = 0U - magnitude;
            char *text = to_decimal(end, magnitude, v < 0);
            total += put_field(out, text, static_cast<unsigned>(end - text), width, left_justify);
            break;
        }
        case 'u': {
            unsigned v = va_arg(ap, unsigned);
            char *text = to_decimal(end, v, false);
            total += put_field(out, text, static_cast<unsigned>(end - text), width, left_justify);
            break;
        }
        case '%':
            put_text(out, "%", 1);
            total++;
            break;
        default: {
            // Not a conversion this formatter knows: written as it stands.
            if (*p == 0) {
                n = static_cast<unsigned>(p - conv_start);
                put_text(out, conv_start, n);
                return total + n;
            }
            n = static_cast<unsigned>(p + 1 - conv_start);
            put_text(out, conv_start, n);
            total += n;
            break;
        }
        }
        p++;
    }
}
