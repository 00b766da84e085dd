// block_scan_test.cpp - the block scan against the piece reader: same output bytes on the same lists.
#include "block_scan.h"

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "capture_output.h"
#include "list_scan_cases.h"
#include "mapped_scan.h"
#include "platform.h"
#include "scan_list.h"
#include "stream_file.h"

namespace {

class BlockScanTest : public ScratchTest {
  protected:
    // What the piece reader prints for the list file, read through a buffer of buf_size.
    std::string by_pieces(const std::string &list, const char *text, unsigned buf_size = 4096)
    {
        std::vector<unsigned char> buf(buf_size);
        Stream s;
        EXPECT_TRUE(stream_open(&s, list.c_str(), buf.data(), buf_size));
        capture_output();
        read_ok = print_matching_pieces(&s, text);
        stream_close(&s);
        return captured();
    }
    // What the block scan prints for the list file, read in blocks of buf_size.
    std::string by_blocks(const std::string &list, const char *text, unsigned buf_size)
    {
        std::vector<unsigned char> buf(buf_size);
        int handle = sys_open_read(list.c_str());
        EXPECT_NE(handle, NO_HANDLE);
        capture_output();
        read_ok = scan_blocks(handle, buf.data(), buf_size, text);
        sys_close(handle);
        return captured();
    }
    // What the block scan prints for the list file, mapped in views of window bytes.
    std::string by_views(const std::string &list, const char *text, unsigned window)
    {
        int handle = sys_open_read(list.c_str());
        EXPECT_NE(handle, NO_HANDLE);
        capture_output();
        MappedScan result = scan_mapped(handle, text, window);
        read_ok = result == MappedScan::DONE;
        sys_close(handle);
        std::string out = captured();
        // An empty file is no file to map: the caller reads it.
        if (result == MappedScan::NOT_MAPPED && list_size(list) == 0)
            read_ok = true;
        return out;
    }
    static long list_size(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }
    // The scans of bytes for text agree, whatever the block size or view size.
    void expect_same(const std::string &bytes, const std::string &text, const std::string &what,
                     std::vector<unsigned> sizes = {BLOCK_SCAN_MIN_BUFFER, 1031u, 4096u, 65536u})
    {
        ASSERT_TRUE(scan_blocks_handles(text.c_str())) << what << ", text \"" << text << "\"";
        std::string list = write_file("PHONE.TXT", bytes);
        std::string expected = by_pieces(list, text.c_str());
        for (unsigned size : sizes) {
            std::string got = by_blocks(list, text.c_str(), size);
            ASSERT_EQ(got, expected) << what << ", text \"" << text << "\", blocks of " << size;
            ASSERT_TRUE(read_ok);
        }
        for (unsigned window : {2 * MAP_ALIGN, 2 * MAP_ALIGN + 4097, MAP_WINDOW}) {
            std::string got = by_views(list, text.c_str(), window);
            ASSERT_EQ(got, expected) << what << ", text \"" << text << "\", views of " << window;
            ASSERT_TRUE(read_ok);
        }
    }
    // Every text of every case, as expect_same.
    void expect_same_cases(const std::vector<ListCase> &cases)
    {
        for (const ListCase &c : cases)
            for (const std::string &text : c.texts)
                expect_same(c.list, text, c.what);
    }
    bool read_ok = false;
};

TEST(BlockScanHandles, TextsWithoutLineEndsUpToAPiece)
{
    EXPECT_TRUE(scan_blocks_handles("KRAUS"));
    EXPECT_TRUE(scan_blocks_handles("\t[\x7f\xe9 :"));
    EXPECT_TRUE(scan_blocks_handles(repeat(PIECE_MAX, 'A').c_str()));
    EXPECT_FALSE(scan_blocks_handles(""));
    EXPECT_FALSE(scan_blocks_handles("KRAUS\n"));
    EXPECT_FALSE(scan_blocks_handles("A\rB"));
    EXPECT_FALSE(scan_blocks_handles(repeat(PIECE_MAX + 1, 'A').c_str()));
}

TEST_F(BlockScanTest, TheTrapsOfPiecesAndDosText)
{
    const std::string z("\0", 1);
    // Beside the traps every scan meets, those of zero bytes and Ctrl-Z for this scan.
    expect_same_cases(piece_trap_cases());
    const std::vector<ListCase> cases = {
        {"zero bytes end a piece as a string",
         "Kraus" + z + "hidden\r\n" + z + "Kraus\r\n" + repeat(249) + z + "Kraus\r\n" + "Kr" + z +
             "aus\r\n" + "ab" + z + "\r\n" + repeat(260) + "Kraus" + z + "\r\n",
         {"KRAUS", "HIDDEN", "X", "AB"}},
        {"Ctrl-Z in the middle of a line",
         "Kraus one\r\nKraus\x1a two\r\nKraus three\r\n",
         {"KRAUS", "TWO", "\x1a"}},
        {"Ctrl-Z right behind a CR", "Kraus\r\x1a\n", {"KRAUS"}},
    };
    expect_same_cases(cases);
}

TEST_F(BlockScanTest, TextsWhoseRareBytesLieFarIntoThem)
{
    // The flag pass looks for the rare bytes where they stand, up to 60 bytes
    // behind the match start, so that start and rare bytes often lie in blocks of
    // 64 bytes of their own: matches at every offset into a block, at the list's
    // start, and near misses whose last byte differs.
    std::string text = repeat(50, 'A') + "QZJ";
    std::string match = repeat(50, 'a') + "qzj";
    std::string list = match + "\r\n";
    for (unsigned i = 0; i < 200; i++)
        list += repeat(i % 67, 'a') + (i % 3 == 0 ? match : repeat(50, 'a') + "qzk") +
                repeat(i % 5, 'b') + "\r\n";
    list += repeat(60, 'a') + "QZJ";
    // Rare bytes further in than a block, with colon lines just before and behind
    // the matches, in the list's first blocks too, where a match's rare bytes
    // lie blocks behind its start.
    std::string far = repeat(120, 'a') + "qzj";
    std::string colons = far + "\r\n:c\r\n" + far + "\r\n";
    for (unsigned i = 0; i < 60; i++)
        colons += repeat(i % 70, 'b') + (i % 4 == 0 ? ":" : "") + (i % 3 != 2 ? far : "x") +
                  (i % 2 == 0 ? "\r\n:d" : "") + "\r\n";
    // The scan walks the flagged blocks of a chunk at once only where more of
    // the list follows it.
    while (colons.size() < 3 * CHUNK)
        colons += repeat(static_cast<unsigned>(colons.size() % 61), 'b') +
                  (colons.size() % 7 == 0 ? far : ":e") + "\r\n";
    const std::vector<ListCase> cases = {
        {"rare bytes 50 bytes into the text, and at its start",
         list,
         {text, repeat(57, 'A') + "QZJ", "QZJ" + repeat(20, 'B'), repeat(10, 'A') + "QZJ"}},
        {"rare bytes 120 bytes into the text, colon lines around the matches",
         colons,
         {repeat(120, 'A') + "QZJ", repeat(70, 'A') + "QZJ", "B" + repeat(100, 'A')}},
    };
    expect_same_cases(cases);
}

TEST_F(BlockScanTest, TextsThatRepeatThemselves)
{
    // Texts made of one short part again and again, against lines of the same part
    // that break off or change near their end: the filter lets through nearly every
    // place, and the search goes on a byte at a time.
    std::vector<ListCase> cases = repeating_text_cases();
    cases.push_back({"a part of three, and aab against aaaab",
                     times(30, times(80, "abc") + "ab\r\n") + times(10, times(300, "a") + "b\r\n"),
                     {times(30, "ABC"), times(30, "ABC") + "X", "AAB", times(100, "A") + "B",
                      times(249, "A")}});
    expect_same_cases(cases);
}

TEST_F(BlockScanTest, AListThatChangesAfterTheFilterIsChosen)
{
    // The list's first part holds no R, U or S, so the filter, chosen from the first
    // chunk, takes two of them; the rest is full of them without a match, so it lets
    // through many places there. Matches come in both parts.
    std::string list;
    while (list.size() < 40000)
        list += "Kkkk Aaaa Kkak x1234\r\n";
    list += "Anna Kraus x1\r\n";
    while (list.size() < 200000)
        list += "rus sur urs ruSS usr: krau sraus\r\n";
    list += "Kraus at the end\r\n:header\r\n";
    std::vector<unsigned> sizes = {4096u, 65536u, 262144u};
    expect_same(list, "KRAUS", "a list that changes", sizes);
    expect_same(list, "SRAU", "a list that changes", sizes);
    expect_same(list, "RUS SUR URS RUSS USR: KRAU SRAUS", "a list that changes", sizes);
}

TEST_F(BlockScanTest, ACrLfPairSplitAcrossTwoReads)
{
    // The first read fills the buffer; its last byte is the CR, the LF comes
    // with the next read.
    for (unsigned at :
         {BLOCK_SCAN_MIN_BUFFER - 1, BLOCK_SCAN_MIN_BUFFER - 2, BLOCK_SCAN_MIN_BUFFER}) {
        std::string list = repeat(at - 30) + "\r\n" + repeat(20) + "Kraus\r\n";
        list += repeat(at - static_cast<unsigned>(list.size()), 'k') + "\r\n:next\r\n";
        expect_same(list, "KRAUS", "CR LF at offset " + std::to_string(at));
        expect_same(list, "K", "CR LF at offset " + std::to_string(at));
    }
    // The unfinished line at the end of the first read is one piece long and
    // ends with the CR, so that it is no piece before the next read shows the LF.
    std::string piece_then_lf = repeat(BLOCK_SCAN_MIN_BUFFER - PIECE_MAX - 2) + "\r\n" + "Kraus" +
                                repeat(PIECE_MAX - 6) + "\r\n" + "next\r\n";
    expect_same(piece_then_lf, "KRAUS", "a piece and its CR before the LF");
    // A line far longer than any buffer, with its CR LF split between reads.
    std::string list =
        ":" + repeat(65535 - 2) + "\r\nKraus\r\n" + repeat(3000) + "Kraus" + repeat(2000) + "\r\n";
    expect_same(list, "KRAUS", "long lines");
    expect_same(list, "X", "long lines");
}

TEST_F(BlockScanTest, LinesAcrossTheEdgesOfViews)
{
    // Views of 128 KiB begin at multiples of 64 KiB: lines longer than a view, a
    // CR LF pair and matches at the edges, a colon piece start behind an edge.
    const unsigned edge = 2 * MAP_ALIGN;
    std::string list = repeat(edge - 3) + "\r\nKraus\r\n" + repeat(3 * edge + 17) + "Kraus" +
                       repeat(edge) + "\r\n" + repeat(PIECE_MAX * 1100) + ":kraus\r\n";
    list += repeat(edge - list.size() % edge - 2) + "Kraus\r\n" + times(40000, "Kraus\r\n");
    std::vector<unsigned> sizes = {4096u, 65536u};
    expect_same(list, "KRAUS", "long lines across views", sizes);
    expect_same(list, "X", "long lines across views", sizes);
    expect_same(list, ":", "long lines across views", sizes);
}

TEST_F(BlockScanTest, RandomListsGiveTheSameOutput)
{
    Random r{12345};
    for (int round = 0; round < 150; round++) {
        std::string list = random_list(&r, round % 5 == 0);
        std::vector<std::string> texts = random_list_texts(&r, list, scan_blocks_handles);
        for (const auto &text : texts)
            expect_same(list, text, "random list " + std::to_string(round));
    }
}

TEST_F(BlockScanTest, ALargeListInManyBlocks)
{
    Random r{777};
    std::string list;
    while (list.size() < 3000000)
        list += random_list(&r, false);
    std::vector<unsigned> sizes = {4096u, 65536u, 131072u, 262144u};
    expect_same(list, "KRAUS", "3 MB", sizes);
    expect_same(list, "{", "3 MB", sizes);
    list.insert(2500000, 1, '\x1a');
    expect_same(list, "KRAUS", "3 MB with a Ctrl-Z", sizes);
}

// Lists in which nearly every line is printed, without zero bytes: the lines and
// pieces one after another, found by bits of the line ends and the filter.
TEST_F(BlockScanTest, LinesPrintedOneAfterAnother)
{
    const std::vector<ListCase> cases = {
        {"short CR LF lines, the text at the start, inside and at the end",
         times(300, "Kraus Anna x1234\r\nAnna Kraus x1\r\nx12 kraus\r\n"),
         {"KRAUS", "K", "KR", "X1", "ANNA KRAUS X1", "KRAUS ANNA X1234", "KRAUS ANNA X12345"}},
        {"LF-only lines of every length up to three pieces",
         [] {
             std::string out;
             for (unsigned n = 0; n < 760; n += 7)
                 out += repeat(n % 97, 'a') + "e" + repeat(n - n % 97, 'b') + "\n";
             return out;
         }(),
         {"E", "AE", "EB", "B", "BBBBBBBBB"}},
        {"lines of 248, 249 and 250 characters and their line ends",
         times(20, repeat(247) + "e\r\n" + repeat(248) + "e\r\n" + repeat(249) + "e\n" + "e" +
                       repeat(248) + "\n" + "e" + repeat(247) + "\r\r\n" + repeat(248) + "e\n"),
         {"E", "XE", "EX", "EE"}},
        {"a run broken by a line without the text, by a match across the piece boundary "
         "and by a second piece without it",
         times(10, "Kraus\r\n") + "nobody\r\n" + times(10, "Kraus\r\n") + repeat(245) +
             "Kraus\r\n" + repeat(246) + "Kraus\r\n" + times(10, "Kraus\r\n") + "Kraus" +
             repeat(300) + "\r\n" + times(10, "Kraus\r\n") + "Kraus" + repeat(250) + "Kraus\r\n" +
             times(10, "Kraus\n"),
         {"KRAUS", "K", "XK", "KRAUSX"}},
        {"colons at line and piece starts inside a run",
         times(10, "Kraus\r\n:header\r\nKraus\r\n" + repeat(249) + ":x\r\n" + repeat(498) +
                       ":kraus\n:\n"),
         {"KRAUS", "NOBODY", ":", "X:"}},
        {"texts that match in their first 8 bytes and differ later",
         times(40, "ABCDEFGHIJ x\r\nabcdefghij\r\nABCDEFGHXJ\r\nabcdefgh\r\n"),
         {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGHIJ X", "BCDEFGHI", "ABCDEFG"}},
        {"a text that repeats itself in lines printed for their colon",
         times(60, ":" + times(120, "ab") + "\n") + times(30, ":" + times(40, "ab") + "x\r\n"),
         {times(20, "AB") + "X", times(20, "AB"), "ABX", "BA"}},
        {"the list's last line without a line end", times(100, "e\r\n") + "e", {"E", "EE"}},
        {"short lines decided a window at a time: most printed, colons at their starts and "
         "inside, empty lines, LFs without a CR and lines longer than a piece among them",
         [] {
             std::string out;
             for (unsigned i = 0; i < 900; i++) {
                 if (i % 17 == 5)
                     out += ":";
                 if (i % 23 != 0) {
                     out += i % 4 == 3 ? "zz" : "a";
                     out += i % 4 == 3 ? repeat(i % 9, 'y') : repeat(i % 7, 'b');
                 }
                 if (i % 19 == 7)
                     out += ":";
                 if (i % 97 == 50)
                     out += repeat(260, 'y');
                 out += i % 31 == 9 ? "\n" : "\r\n";
             }
             return out;
         }(),
         {"A", "B", "AB", "BA", "Z", "ZY", ":"}},
        {"runs broken by one to twenty lines without the text, colon lines and second "
         "pieces among them",
         [] {
             std::string out;
             for (unsigned k = 1; k <= 20; k++) {
                 out += times(3, "Kraus x1\r\n");
                 for (unsigned i = 0; i < k; i++)
                     out += i % 5 == 3   ? ":head\r\n"
                            : i % 7 == 4 ? repeat(249) + ":x\r\n"
                            : i % 3 == 2 ? repeat(300) + "\n"
                                         : "nobody\r\n";
             }
             return out + "Kraus";
         }(),
         {"KRAUS", "X1", ":", "NOBODY", "XK"}},
    };
    expect_same_cases(cases);
}

TEST_F(BlockScanTest, RandomListsNearlyEveryLinePrinted)
{
    Random r{4242};
    for (int round = 0; round < 60; round++) {
        std::string text;
        std::string list = dense_random_list(&r, &text);
        expect_same(list, text, "dense random list " + std::to_string(round));
    }
}

TEST_F(BlockScanTest, AReadFailureIsReported)
{
    // /proc/self/mem opens, and reading it at offset 0 fails.
    std::vector<unsigned char> buf(BLOCK_SCAN_MIN_BUFFER);
    int handle = sys_open_read("/proc/self/mem");
    ASSERT_NE(handle, NO_HANDLE);
    capture_output();
    EXPECT_FALSE(scan_blocks(handle, buf.data(), BLOCK_SCAN_MIN_BUFFER, "X"));
    sys_close(handle);
    EXPECT_EQ(captured(), "");
}

} // namespace
