// find_text_test.cpp - the match rule: folding on the line side only, positions, edge cases.
#include "find_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char *what;
    std::string line;
    std::string text;
    unsigned expected;
};

// Which text characters a single line character matches: each row checks the line
// character against every text byte from 1 to 255.
struct FoldRow {
    int line_char;
    int also_matches; // the one other text byte it matches, or -1
};

TEST(FindTextTest, EachLineCharacterMatchesItselfAndOnlyItsFoldedPartner)
{
    std::vector<FoldRow> rows;
    for (int c = 'a'; c <= 'z'; c++)
        rows.push_back({c, c - 32}); // a to z: also A to Z
    for (int c = 123; c <= 127; c++)
        rows.push_back({c, c - 32}); // { | } ~ DEL: also [ \ ] ^ _
    for (int c = 1; c <= 96; c++)
        rows.push_back({c, -1}); // A to Z and all else to `: only itself
    for (int c = 128; c <= 255; c++)
        rows.push_back({c, -1}); // 128 to 255: only itself
    ASSERT_EQ(rows.size(), 255u);

    for (const FoldRow &row : rows)
        for (int t = 1; t <= 255; t++) {
            std::string line(1, static_cast<char>(row.line_char));
            std::string text(1, static_cast<char>(t));
            unsigned expected = t == row.line_char || t == row.also_matches ? 1 : 0;
            EXPECT_EQ(find_text(line.c_str(), text.c_str()), expected)
                << "line char " << row.line_char << ", text char " << t;
        }
}

TEST(FindTextTest, Positions)
{
    const std::string supply = "Supply room  x4410\n";
    const Case cases[] = {
        {"folded letters", supply, "ROOM", 8},
        {"folded x", supply, "X44", 14},
        {"capitals in the line", "Supply ROOM  x4410\n", "ROOM", 8},
        {"lower case text finds only lower case", "Supply ROOM\n", "room", 0},
        {"lower case text finds itself", "Supply room\n", "room", 8},
        {"[ finds {", "a{b\n", "[", 2},
        {"{ does not find [", "a[b\n", "{", 0},
        {"first of two occurrences", "Kraus, Kraus\n", "KRAUS", 1},
        {"first of two, later in the line", "xx ab ab\n", "AB", 4},
        {"accented letter matches itself", "M\x81ller\n", "M\x81LLER", 1},
        {"accented letter does not fold", "M\xa1ller\n", "M\x81LLER", 0},
        {"grave accent is not an at sign", "a`b\n", "@", 0},
        {"grave accent matches itself", "a`b\n", "`", 2},
        {"DEL matches underscore",
         "a\x7f"
         "b\n",
         "_", 2},
        {"at the very start", "Kelverton\n", "KEL", 1},
        {"at the very end, line end included", "Kelverton\n", "TON\n", 7},
        {"whole line", "abc", "ABC", 1},
        {"text longer than the line", "abc", "ABCD", 0},
        {"text longer than the line with its end", "abc\n", "ABC\nX", 0},
        {"empty line", "", "A", 0},
        {"partial match then a real one", "KRAKRAUS\n", "KRAUS", 4},
        {"blank before the name", "Ann Kraus\nKraus\n", " KRAUS", 4},
        {"line end is an ordinary character", "a\nb", "\nB", 2},
        {"a CR in the line", "a\rb", "\rB", 2},
        {"no match", "Supply room\n", "KRAUS", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find_text(c.line.c_str(), c.text.c_str()), c.expected) << c.what;
}

TEST(FindTextTest, StopsAtTheZeroByteOfTheLine)
{
    // A piece holding a zero byte is a shorter string: what follows it is not searched.
    const char line[] = "ab\0KRAUS\n";
    EXPECT_EQ(find_text(line, "KRAUS"), 0u);
    EXPECT_EQ(find_text(line, "AB"), 1u);
}

TEST(FindTextTest, LongLines)
{
    std::string line(248, 'x');
    line += "Kraus\n";
    EXPECT_EQ(find_text(line.c_str(), "KRAUS"), 249u);
    std::string text(300, 'X');
    EXPECT_EQ(find_text(line.c_str(), text.c_str()), 0u);
    EXPECT_EQ(find_text(std::string(300, 'x').c_str(), text.c_str()), 1u);
}

} // namespace
