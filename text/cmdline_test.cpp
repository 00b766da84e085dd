// cmdline_test.cpp - the command-line splitter against a table of raw lines.
#include "cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    std::string line;
    std::vector<std::string> args;
};

// Splits with a buffer of exactly the documented size, the line's length plus one.
std::vector<std::string> split(const std::string &line)
{
    std::vector<char> buf(line.size() + 1);
    char *argv[64];
    int n =
        split_command_line(line.c_str(), buf.data(), static_cast<unsigned>(buf.size()), argv, 64);
    EXPECT_GE(n, 0) << line;
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(argv[i]);
    return out;
}

TEST(SplitCommandLine, Table)
{
    const SplitCase cases[] = {
        // Separation by blanks and tabs.
        {"", {}},
        {" \t  ", {}},
        {"a", {"a"}},
        {"  a \t b  ", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {"/? x", {"/?", "x"}},
        // Quoting keeps blanks and tabs, is dropped, and joins with what touches it.
        {"\"a b\"", {"a b"}},
        {"\"a\tb\" c", {"a\tb", "c"}},
        {"x\"a b\"y z", {"xa by", "z"}},
        {"ab\"\"cd", {"abcd"}},
        {"a\"\"", {"a"}},
        {"\"\"", {""}},
        {" \"\"  \"\" ", {"", ""}},
        {"\"\"\"\"", {""}},
        {"\"?\"", {"?"}},
        {"\"/x\"", {"/x"}},
        // An unclosed quote runs to the end of the line.
        {"\"abc", {"abc"}},
        {"a \"b c  ", {"a", "b c  "}},
        // Backslashes before a quote halve; an odd count makes the quote a character.
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b c", {"a\\\"b", "c"}},
        {"\\\\\\\\\"x y\"", {"\\\\x y"}},
        {"\"a\\\"b c\"", {"a\"b c"}},
        {"\\\"", {"\""}},
        // Backslashes anywhere else are ordinary.
        {"a\\b", {"a\\b"}},
        {"a\\\\b", {"a\\\\b"}},
        {"C:\\DIR\\ x", {"C:\\DIR\\", "x"}},
        {"MHS\\MAIL\\", {"MHS\\MAIL\\"}},
        {"\"a\\\\ b\"", {"a\\\\ b"}},
        // The line ends at its first CR or zero byte.
        {"a\rb c", {"a"}},
        {"a b\r", {"a", "b"}},
        {"\"a\rb\"", {"a"}},
        {std::string("a\0b", 3), {"a"}},
        {"\r x", {}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(split(c.line), c.args) << "line: [" << c.line << "]";
}

TEST(SplitCommandLine, TooSmall)
{
    char buf[16];
    char *argv[2];
    EXPECT_EQ(split_command_line("a b c", buf, sizeof buf, argv, 2), -1);
    EXPECT_EQ(split_command_line("a b", buf, sizeof buf, argv, 2), 2);
    EXPECT_EQ(split_command_line("abcd", buf, 4, argv, 2), -1);
    EXPECT_EQ(split_command_line("\"\"", buf, 0, argv, 2), -1);
    EXPECT_EQ(split_command_line("  ", buf, 0, argv, 0), 0);
}

} // namespace
