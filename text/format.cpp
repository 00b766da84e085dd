// format.cpp - the printf-style formatter: %s, %d, %u and %% with "-" and a width.
#include "format.h"

#include <limits.h>

#include "bytes.h"

namespace {

const char blanks[] = "                ";
constexpr unsigned BLANK_RUN = sizeof blanks - 1;

// The widest width taken from a format; keeps the width arithmetic from wrapping.
constexpr unsigned MAX_WIDTH = 0xFFFF;

void put_blanks(FormatSink sink, void *ctx, unsigned n)
{
    while (n > 0) {
        unsigned piece = n < BLANK_RUN ? n : BLANK_RUN;
        sink(ctx, blanks, piece);
        n -= piece;
    }
}

// Writes text padded with blanks to width, on the left unless left_justify.
unsigned put_field(FormatSink sink, void *ctx, const char *text, unsigned n, unsigned width,
                   bool left_justify)
{
    unsigned pad = width > n ? width - n : 0;
    if (!left_justify)
        put_blanks(sink, ctx, pad);
    if (n > 0)
        sink(ctx, text, n);
    if (left_justify)
        put_blanks(sink, ctx, pad);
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

unsigned format_v(FormatSink sink, void *ctx, const char *fmt, va_list ap)
{
    unsigned total = 0;
    const char *p = fmt;
    // The format and each text are measured and searched by the byte helpers,
    // on MS-DOS repeated string instructions, not byte by byte here.
    const char *fmt_end = fmt + str_len(fmt);
    while (p < fmt_end) {
        const char *start = p;
        p = reinterpret_cast<const char *>(mem_find(p, '%', static_cast<unsigned>(fmt_end - p)));
        if (p == nullptr)
            p = fmt_end;
        if (p > start) {
            unsigned n = static_cast<unsigned>(p - start);
            sink(ctx, start, n);
            total += n;
        }
        if (*p == 0)
            break;
        const char *conv_start = p++;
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
            total += put_field(sink, ctx, s, str_len(s), width, left_justify);
            break;
        }
        case 'd': {
            int v = va_arg(ap, int);
            // Negating in unsigned arithmetic keeps INT_MIN right.
            unsigned magnitude = static_cast<unsigned>(v);
            if (v < 0)
                magnitude = 0U - magnitude;
            char *text = to_decimal(end, magnitude, v < 0);
            total +=
                put_field(sink, ctx, text, static_cast<unsigned>(end - text), width, left_justify);
            break;
        }
        case 'u': {
            unsigned v = va_arg(ap, unsigned);
            char *text = to_decimal(end, v, false);
            total +=
                put_field(sink, ctx, text, static_cast<unsigned>(end - text), width, left_justify);
            break;
        }
        case '%':
            sink(ctx, "%", 1);
            total++;
            break;
        default: {
            // Not a conversion this formatter knows: written as it stands.
            if (*p == 0) {
                unsigned n = static_cast<unsigned>(p - conv_start);
                sink(ctx, conv_start, n);
                total += n;
                return total;
            }
            unsigned n = static_cast<unsigned>(p + 1 - conv_start);
            sink(ctx, conv_start, n);
            total += n;
            break;
        }
        }
        p++;
    }
    return total;
}
