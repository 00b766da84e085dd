// format.h - a printf-style formatter for the conversions the tools use.
#pragma once
#include <stdarg.h>

#if defined(__GNUC__) || defined(__clang__)
#define FORMAT_CHECK(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define FORMAT_CHECK(fmt, first)
#endif

// Receives the formatted text piece by piece.
typedef void (*FormatSink)(void *ctx, const char *text, unsigned n);

// Formats with %s, %d, %u and %%, each with an optional "-" flag and a
// decimal width; a text is never cut. Returns the number of characters produced.
unsigned format_v(FormatSink sink, void *ctx, const char *fmt, va_list ap);
