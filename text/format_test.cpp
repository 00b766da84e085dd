// format_test.cpp - the formatter's conversions and widths.
#include "format.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <string>

namespace {

// Runs format_v with a sink that appends each piece to a string and compares the joined text with
// the expected output. Both variadic wrappers pass their arguments to fmt_v, which also checks the
// returned count against the characters delivered.
void string_sink(void *ctx, const char *text, unsigned n)
{
    static_cast<std::string *>(ctx)->append(text, n);
}

std::string fmt_v(const char *f, va_list ap)
{
    std::string out;
    unsigned n = format_v(string_sink, &out, f, ap);
    EXPECT_EQ(n, out.size()) << f;
    return out;
}

std::string fmt(const char *f, ...) FORMAT_CHECK(1, 2);

std::string fmt(const char *f, ...)
{
    va_list ap;
    va_start(ap, f);
    std::string text = fmt_v(f, ap);
    va_end(ap);
    return text;
}

// For formats that the compiler's check would refuse.
std::string fmt_unchecked(const char *f, ...)
{
    va_list ap;
    va_start(ap, f);
    std::string text = fmt_v(f, ap);
    va_end(ap);
    return text;
}

TEST(Format, Conversions)
{
    EXPECT_EQ(fmt("plain text\n"), "plain text\n");
    EXPECT_EQ(fmt("%s", "abc"), "abc");
    EXPECT_EQ(fmt("%s", ""), "");
    EXPECT_EQ(fmt("[%5s]", "ab"), "[   ab]");
    EXPECT_EQ(fmt("[%-5s]", "ab"), "[ab   ]");
    EXPECT_EQ(fmt("[%-25s]", "Jane Doe"), "[Jane Doe                 ]");
    EXPECT_EQ(fmt("[%2s]", "abcdef"), "[abcdef]");
    EXPECT_EQ(fmt("[%-2s]", "abcdef"), "[abcdef]");
    // The 39 blanks are more than put_blanks hands over in one piece, so its loop has to run
    // several times.
    EXPECT_EQ(fmt("[%40s]", "x"), "[" + std::string(39, ' ') + "x]");
    EXPECT_EQ(fmt("%d", 0), "0");
    EXPECT_EQ(fmt("%d", -1), "-1");
    EXPECT_EQ(fmt("%d", 32767), "32767");
    EXPECT_EQ(fmt("%d", INT_MAX), "2147483647");
    // The magnitude 2147483648 does not fit in an int, so format_v negates in unsigned arithmetic
    // before adding the sign.
    EXPECT_EQ(fmt("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(fmt("[%5d]", -42), "[  -42]");
    EXPECT_EQ(fmt("[%-5d]", -42), "[-42  ]");
    EXPECT_EQ(fmt("[%1d]", 12345), "[12345]");
    EXPECT_EQ(fmt("%u", 0u), "0");
    EXPECT_EQ(fmt("%u", 65535u), "65535");
    EXPECT_EQ(fmt("%u", UINT_MAX), "4294967295");
    EXPECT_EQ(fmt("[%6u]", 9600u), "[  9600]");
    EXPECT_EQ(fmt("%%"), "%");
    EXPECT_EQ(fmt("100%% %s%d%%", "at ", 5), "100% at 5%");
    EXPECT_EQ(fmt("%s: %s\n%s", "Host", "ALPHA", "End.\n"), "Host: ALPHA\nEnd.\n");
}

TEST(Format, UnknownConversionsAsTheyStand)
{
    EXPECT_EQ(fmt_unchecked("%c", 'x'), "%c");
    // An unknown conversion is copied through its letter, here %-5x, without reading an argument;
    // b then follows as plain text.
    EXPECT_EQ(fmt_unchecked("a%-5xb"), "a%-5xb");
    EXPECT_EQ(fmt_unchecked("end %"), "end %");
    // The format ends inside the conversion, so format_v writes the pending %-12 and returns
    // before stepping past the zero byte.
    EXPECT_EQ(fmt_unchecked("end %-12"), "end %-12");
}

} // namespace
