// dos_scan_test.cpp - the DOS program's list scan against the piece reader: same output bytes on the same lists.
#include "dos_scan.h"

#include <string>
#include <vector>

#include "capture_output.h"
#include "piece_reader.h"
#include "platform.h"
#include "random.h"
#include "stream_file.h"

namespace {

// A list and the texts to look for in it, named for what the case tries.
struct ListCase {
    const char *what;
    std::string list;
    std::vector<std::string> texts;
};

class DosScanTest : public ScratchTest {
  protected:
    // What the piece reader prints for the list file.
    std::string by_pieces(const std::string &list, const char *text)
    {
        unsigned char buf[4096];
        Stream s;
        EXPECT_TRUE(stream_open(&s, list.c_str(), buf, sizeof buf));
        capture_output();
        read_ok = print_matching_pieces(&s, text);
        stream_close(&s);
        return captured();
    }
    // What the DOS scan prints for the list file, with a buffer of buf_size.
    std::string by_dos_scan(const std::string &list, const char *text, unsigned buf_size)
    {
        std::vector<unsigned char> buf(buf_size);
        int handle = sys_open_read(list.c_str());
        EXPECT_NE(handle, NO_HANDLE);
        capture_output();
        read_ok = dos_scan(handle, buf.data(), buf_size, text);
        sys_close(handle);
        return captured();
    }
    // The scans of bytes for text agree, whatever the size of the blocks: one byte,
    // about a piece, a few pieces, and the DOS program's 4 KiB.
    void expect_same(const std::string &bytes, const std::string &text, const std::string &what,
                     std::vector<unsigned> sizes = {DOS_SCAN_MIN_BUFFER, DOS_SCAN_CARRY + 250,
                                                    DOS_SCAN_CARRY + 1031, DOS_SCAN_CARRY + 4097})
    {
        ASSERT_TRUE(dos_scan_handles(text.c_str())) << what << ", text \"" << text << "\"";
        std::string list = write_file("PHONE.TXT", bytes);
        std::string expected = by_pieces(list, text.c_str());
        for (unsigned size : sizes) {
            std::string got = by_dos_scan(list, text.c_str(), size);
            ASSERT_EQ(got, expected) << what << ", text \"" << text << "\", buffer of " << size;
            ASSERT_TRUE(read_ok);
        }
    }
    void expect_same_cases(const std::vector<ListCase> &cases)
    {
        for (const ListCase &c : cases)
            for (const std::string &text : c.texts)
                expect_same(c.list, text, c.what);
    }
    bool read_ok = false;
};

std::string repeat(unsigned n, char c = 'x')
{
    return std::string(n, c);
}

std::string times(unsigned n, const std::string &s)
{
    std::string out;
    for (unsigned i = 0; i < n; i++)
        out += s;
    return out;
}

TEST(DosScanHandles, TextsWithoutLineEndsOrCtrlZUpToAPiece)
{
    EXPECT_TRUE(dos_scan_handles("KRAUS"));
    EXPECT_TRUE(dos_scan_handles("\t[\x7f\xe9 :"));
    EXPECT_TRUE(dos_scan_handles(repeat(PIECE_MAX, 'A').c_str()));
    EXPECT_FALSE(dos_scan_handles(""));
    EXPECT_FALSE(dos_scan_handles("KRAUS\n"));
    EXPECT_FALSE(dos_scan_handles("A\rB"));
    EXPECT_FALSE(dos_scan_handles("A\x1a"));
    EXPECT_FALSE(dos_scan_handles(repeat(PIECE_MAX + 1, 'A').c_str()));
}

TEST_F(DosScanTest, TheTrapsOfPiecesAndDosText)
{
    const std::string z("\0", 1);
    const std::vector<ListCase> cases = {
        {"a match across the piece boundary, and one inside the second piece",
         repeat(246) + "Kraus" + repeat(60) + "\r\n" + repeat(249) + "KRAUS" + repeat(10) + "\r\n",
         {"KRAUS", "X", "SX", "XK"}},
        {"249, 248, 250 and 498 characters with CR LF, LF and CR CR LF",
         repeat(249) + "\r\n" + repeat(248) + "\r\n" + repeat(250) + "\n" + repeat(249) + "\n" +
             repeat(498) + "\r\n" + repeat(248) + "\r\r\n" + repeat(247) + "\r\r\n" + "x\r\n",
         {"X", "XX", repeat(249, 'X'), repeat(248, 'X'), "\t"}},
        {"colons at line starts, piece starts and elsewhere",
         ":a\r\n" + repeat(249) + ":b\r\n" + repeat(248) + ":c\r\n" + repeat(498) + ":d\r\n" +
             "e:\r\n:\n:" + z + "x\r\n" + repeat(250) + "\n:" + repeat(300, ':') + "\r\n",
         {"NOBODY", ":", "::", "X:"}},
        {"lone CRs, a CR last, LF-only lines",
         "a\rb\r\r\nKraus\rx\n\rKraus\r\n\r\n\n\nKraus\r",
         {"KRAUS", "B", "X", "\t"}},
        {"zero bytes end a piece as a string",
         "Kraus" + z + "hidden\r\n" + z + "Kraus\r\n" + repeat(249) + z + "Kraus\r\n" + "Kr" + z +
             "aus\r\n" + "ab" + z + "\r\n" + repeat(260) + "Kraus" + z + "\r\n" + ":" + z + "\r\n" +
             "Kraus\r" + z + "\n",
         {"KRAUS", "HIDDEN", "X", "AB", "S"}},
        {"Ctrl-Z in the middle of a line",
         "Kraus one\r\nKraus\x1a two\r\nKraus three\r\n",
         {"KRAUS", "TWO", "ONE"}},
        {"Ctrl-Z right behind a CR, and behind a line end", "Kraus\r\x1a\n", {"KRAUS"}},
        {"Ctrl-Z behind a line end", "Kraus\r\n\x1aKraus\r\n", {"KRAUS", "K"}},
        {"Ctrl-Z in a long line", repeat(300) + "Kraus" + repeat(300) + "\x1a\r\n", {"KRAUS", "X"}},
        {"the fold: 91 to 95 match 123 to 127, 64 never matches 96",
         "{|}~\x7f\r\n[\\]^_\r\n`@\r\nabc ABC\r\n\xe9\xc9\r\n",
         {"[", "{", "\\]^_", "_", "\x7f", "@", "`", "C A", "\xc9", "\xe9", "ABC"}},
        {"tabs in text and list", "a\tb\r\nA\tB\r\nab\r\n", {"A\tB", "\t"}},
        {"an empty list", "", {"X"}},
        {"only Ctrl-Z", "\x1a: header\r\n", {"X"}},
        {"no final line end", "x\r\n: last", {"LAST", "X"}},
        {"no final line end, the last line long", "x\r\n" + repeat(600) + "Kraus", {"KRAUS", "X"}},
        {"a text that runs on to the end of the list", "Kraus\r\nKrau", {"KRAUS", "KRAU"}},
    };
    expect_same_cases(cases);
}

TEST_F(DosScanTest, TextsThatRepeatThemselves)
{
    const std::vector<ListCase> cases = {
        {"ab again and again, the line ending in aa",
         times(40, times(120, "ab") + "aa\r\n") + times(60, "ab") + "\r\n",
         {times(20, "AB"), times(60, "AB"), "ABA", times(59, "AB") + "A"}},
        {"found late in the line, in either case, and across a piece boundary",
         times(20, "ab") + "AbAbAbaB\r\n" + times(124, "ab") + "aabab\n" + times(300, "ab") +
             "\r\n" + times(123, "ab") + "a" + times(4, "ab") + "\r\n",
         {"ABABABAB", times(5, "AB"), "BABA", "AABAB", times(124, "AB") + "A"}},
        {"brackets and braces: two text bytes that one line byte matches",
         times(30, times(100, "{[") + "{{\r\n") + times(50, "[{") + "\r\n",
         {times(20, "[{"), times(20, "{["), times(20, "[["), "[{[{[{["}},
        {"colons among the repeats",
         times(20, ":" + times(130, "ab") + "\n"),
         {times(64, "AB"), ":ABAB", "B:A"}},
    };
    expect_same_cases(cases);
}

TEST_F(DosScanTest, LinesAcrossTheEndsOfBlocks)
{
    // Lines and CR LF pairs that the end of a block cuts at every place, a line
    // longer than the room for the unfinished line, and one far longer than a block.
    std::string list;
    for (unsigned n = 230; n < 270; n++)
        list += repeat(n % 7) + "Kraus" + repeat(n - n % 7) + "\r\n:" + repeat(n % 11) + "\r\n";
    list += ":" + repeat(65535 - 2) + "\r\nKraus\r\n" + repeat(3000) + "Kraus" + repeat(2000) +
            "\r\n" + times(500, "Kraus\r\n");
    std::vector<unsigned> sizes = {DOS_SCAN_MIN_BUFFER, DOS_SCAN_CARRY + 200, DOS_SCAN_CARRY + 257,
                                   DOS_SCAN_CARRY + 1000, DOS_SCAN_CARRY + 4097};
    for (const char *text : {"KRAUS", "X", ":", "XK", "SX"})
        expect_same(list, text, "lines across blocks", sizes);
}

// Blocks of 8 bytes, of about a piece and of 4 KiB, for the many random lists.
const std::vector<unsigned> random_sizes = {DOS_SCAN_CARRY + 9, DOS_SCAN_CARRY + 250,
                                            DOS_SCAN_CARRY + 4097};

// Random lists: line lengths around the piece length, every kind of line end,
// colons, zero bytes, Ctrl-Z, mixed case, the fold pairs and bytes above 127.
std::string random_list(Random *r, bool with_ctrl_z)
{
    static const char alphabet[] = "KRAUSkraus  xyzXYZ[{\\|]}^~_\x7f`@:\t\xe9\xc9\r";
    std::string out;
    unsigned lines = 20 + r->below(60);
    for (unsigned i = 0; i < lines; i++) {
        unsigned roll = r->below(10);
        unsigned n = roll < 2 ? r->below(12) : roll < 8 ? 240 + r->below(21) : 490 + r->below(20);
        if (r->below(8) == 0)
            out += ':';
        for (unsigned j = 0; j < n; j++) {
            unsigned pick = r->below(200);
            if (pick == 0)
                out += '\0';
            else if (pick == 1)
                out += static_cast<char>(0x80 + r->below(128));
            else
                out += alphabet[r->below(sizeof alphabet - 1)];
        }
        unsigned end = r->below(20);
        out += end < 12 ? "\r\n" : end < 17 ? "\n" : end < 19 ? "\r\r\n" : "\r";
    }
    if (with_ctrl_z)
        out.insert(r->below(static_cast<unsigned>(out.size()) + 1), 1, '\x1a');
    if (r->below(4) == 0)
        out.resize(out.size() - r->below(3));
    return out;
}

TEST_F(DosScanTest, RandomListsGiveTheSameOutput)
{
    Random r{12345};
    for (int round = 0; round < 150; round++) {
        std::string list = random_list(&r, round % 5 == 0);
        std::vector<std::string> texts = {"KRAUS", "K",  "[", "{",   "\\]^_",
                                          "S K",   "\t", ":", "\xe9"};
        // Texts cut from the list itself, so that many are found, some across a boundary.
        for (int i = 0; i < 4; i++) {
            unsigned at = r.below(static_cast<unsigned>(list.size()));
            std::string t = list.substr(at, 1 + r.below(6));
            for (char &c : t)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
            if (t.find('\0') == std::string::npos && dos_scan_handles(t.c_str()))
                texts.push_back(t);
        }
        for (const auto &text : texts)
            expect_same(list, text, "random list " + std::to_string(round), random_sizes);
    }
}

// Lists in which nearly every line is printed, which the scan prints as they stand.
TEST_F(DosScanTest, RandomListsNearlyEveryLinePrinted)
{
    static const char alphabet[] = "kraus KRAUS xyz[{\\|]}^~_\x7f`@:\t\xe9\r";
    Random r{4242};
    for (int round = 0; round < 60; round++) {
        std::string text;
        for (unsigned n = 1 + r.below(12); text.size() < n;)
            text += "KRAUS [_X:\xe9"[r.below(11)];
        std::string list;
        unsigned lines = 50 + r.below(300);
        for (unsigned i = 0; i < lines; i++) {
            unsigned roll = r.below(10);
            unsigned n = roll < 5 ? r.below(60) : roll < 8 ? 230 + r.below(40) : r.below(800);
            std::string line;
            for (unsigned j = 0; j < n; j++)
                line += alphabet[r.below(sizeof alphabet - 1)];
            if (r.below(10) != 0) {
                std::string t = text;
                for (char &c : t)
                    if (c >= 'A' && c <= '_' && r.below(2) != 0)
                        c = static_cast<char>(c + 32);
                line.insert(r.below(static_cast<unsigned>(line.size()) + 1), t);
            }
            unsigned end = r.below(10);
            list += line + (end < 6 ? "\r\n" : end < 9 ? "\n" : "\r\r\n");
        }
        expect_same(list, text, "dense random list " + std::to_string(round), random_sizes);
    }
}

TEST_F(DosScanTest, AReadFailureIsReported)
{
    // /proc/self/mem opens, and reading it at offset 0 fails.
    std::vector<unsigned char> buf(DOS_SCAN_CARRY + 4097);
    int handle = sys_open_read("/proc/self/mem");
    ASSERT_NE(handle, NO_HANDLE);
    capture_output();
    EXPECT_FALSE(dos_scan(handle, buf.data(), static_cast<unsigned>(buf.size()), "X"));
    sys_close(handle);
    EXPECT_EQ(captured(), "");
}

} // namespace
