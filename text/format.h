// format.h - a printf-style formatter for the conversions the tools use.
#pragma once
#include <stdarg.h>

#if defined(__GNUC__) || defined(__clang__)
#define FORMAT_CHECK(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define FORMAT_CHECK(fmt, first)
#endif

// Where the formatted text goes: the room [next, end) of the caller's buffer.
// When the text fills it, the formatter calls more, which must leave room again
// (next < end); ctx is the caller's.
struct FormatOut {
    char *next;
    char *end;
    void (*more)(FormatOut *out);
    void *ctx;
};

// Formats with %s, %d, %u and %%, each with an optional "-" flag and a decimal
// width; a text is never cut. Returns the number of characters produced.
unsigned format_v(FormatOut *out, const char *fmt, va_list ap);
