// search_text_test.cpp - the prompt: what ends the typed text, the 60-character limit, upper-casing.
#include "search_text.h"

#include <string>

#include "capture_output.h"

namespace {

class SearchTextTest : public ScratchTest {
  protected:
    // Runs read_search_text with input on standard input; returns the text and
    // leaves in rest whatever it did not read.
    std::string typed(const std::string &input, std::string *rest = nullptr)
    {
        std::string in = write_file("stdin.in", input);
        // Kept so that the test program gets its own standard input back at the end.
        int saved = dup(STDIN_FILENO);
        int fd = open(in.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        dup2(fd, STDIN_FILENO);
        close(fd);
        // Room for 60 characters, the zero byte and 8 guard bytes at 61 to 68, which must come
        // back unchanged.
        char text[TYPED_TEXT_MAX + 1 + 8];
        std::string guard(8, '\x55');
        guard.copy(text + TYPED_TEXT_MAX + 1, 8);
        capture_output();
        read_search_text(text);
        prompt = captured();
        EXPECT_EQ(std::string(text + TYPED_TEXT_MAX + 1, 8), guard) << "wrote past the buffer";
        // Read from the same descriptor, so it starts where read_search_text stopped; a byte read
        // ahead would be missing here. The input is a file, not a terminal, so the rest of the
        // line has not been dropped.
        if (rest != nullptr) {
            rest->clear();
            char c;
            while (read(STDIN_FILENO, &c, 1) == 1)
                rest->push_back(c);
        }
        dup2(saved, STDIN_FILENO);
        close(saved);
        return text;
    }
    std::string prompt;
};

TEST_F(SearchTextTest, PromptHasNoLineEnd)
{
    typed("kraus\r\n");
    EXPECT_EQ(prompt, "Type text to search for -> ");
}

TEST_F(SearchTextTest, WhatEndsTheText)
{
    // The limit of 32 is for a signed byte: 128 is -128 and 255 is -1, so both end the text, while
    // 127 stays in it. Some literals are split after the escape, because the a that follows would
    // be taken as another hex digit.
    struct {
        const char *what;
        std::string input;
        std::string text;
    } cases[] = {
        {"CR LF", "kraus\r\nnext\r\n", "KRAUS"},
        {"LF alone", "kraus\nnext", "KRAUS"},
        {"lone CR", "kraus\rnext", "KRAUS"},
        {"end of input", "kraus", "KRAUS"},
        {"Ctrl-Z", std::string("kra\x1aus\r\n"), "KRA"},
        {"tab", "kr\taus\r\n", "KR"},
        {"zero byte", std::string("kr\0aus\r\n", 8), "KR"},
        {"escape",
         "kr\x1b"
         "aus\r\n",
         "KR"},
        {"byte 128",
         "kr\x80"
         "aus\r\n",
         "KR"},
        {"byte 255",
         "kr\xff"
         "aus\r\n",
         "KR"},
        {"accented letter", "m\x81ller\r\n", "M"},
        {"empty line", "\r\nkraus\r\n", ""},
        {"no input at all", "", ""},
        {"blanks belong to the text", "  ann kraus \r\n", "  ANN KRAUS "},
        {"only a to z are upper-cased", "a{z}~`@_\x7f\r\n", "A{Z}~`@_\x7f"},
        {"a question mark", "?\r\n", "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(typed(c.input), c.text) << c.what;
}

TEST_F(SearchTextTest, SixtyCharactersAreTakenAndTheRestStaysUnread)
{
    std::string seventy;
    // The letters run on from a to z, so a lost or doubled character shows. The 61st is i again,
    // and the rest is i to r with the CR LF, 12 bytes.
    for (int i = 0; i < 70; i++)
        seventy.push_back(static_cast<char>('a' + i % 26));
    std::string rest;
    std::string text = typed(seventy + "\r\n", &rest);
    std::string expected = seventy.substr(0, 60);
    for (char &c : expected)
        c = static_cast<char>(c - 32);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(rest, seventy.substr(60) + "\r\n");
}

TEST_F(SearchTextTest, TheStoppingCharacterIsTheLastOneRead)
{
    // The tab is neither in the text nor in the rest: it was read and thrown away. The same holds
    // for byte 128 below.
    std::string rest;
    EXPECT_EQ(typed("ab\tcd\r\n", &rest), "AB");
    EXPECT_EQ(rest, "cd\r\n");
    EXPECT_EQ(typed("ab\x80"
                    "cd",
                    &rest),
              "AB");
    EXPECT_EQ(rest, "cd");
}

// Only a to z change: the bytes around them, the other letters of the code page,
// and the bytes 32 above capitals that the match rule folds, stay as they are.
TEST(UpperCaseTest, OnlyLettersAToZChange)
{
    // The second row holds the neighbours of both letter ranges: @ and [ around the capitals, the
    // backquote (96) and { (123) around a to z.
    const struct {
        const char *in, *out;
    } rows[] = {
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"@AZ[`{|}~\x7f", "@AZ[`{|}~\x7f"},
        {"Kelverton x4410", "KELVERTON X4410"},
        {"\x81\x82\x84\x94\xe1\xff", "\x81\x82\x84\x94\xe1\xff"},
        {"\x01\t\r\n\x1a", "\x01\t\r\n\x1a"},
        {"", ""},
    };
    for (auto row : rows) {
        // A copy, as upper_case changes the text in place and a literal must not be written to.
        std::string text = row.in;
        upper_case(text.data());
        EXPECT_EQ(text, row.out) << row.in;
    }
}

} // namespace
