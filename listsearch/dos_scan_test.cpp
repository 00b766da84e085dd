// dos_scan_test.cpp - the DOS program's list scan against the piece reader: same output bytes on the same lists.
#include "dos_scan.h"

#include <string>
#include <vector>

#include "capture_output.h"
#include "list_scan_cases.h"
#include "piece_reader.h"
#include "platform.h"
#include "stream_file.h"

namespace {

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
    // Beside the traps every scan meets, those of zero bytes, Ctrl-Z and the list's
    // end for this scan.
    expect_same_cases(piece_trap_cases());
    const std::vector<ListCase> cases = {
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
        {"no final line end, the last line long", "x\r\n" + repeat(600) + "Kraus", {"KRAUS", "X"}},
        {"a text that runs on to the end of the list", "Kraus\r\nKrau", {"KRAUS", "KRAU"}},
    };
    expect_same_cases(cases);
}

TEST_F(DosScanTest, TextsThatRepeatThemselves)
{
    expect_same_cases(repeating_text_cases());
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

TEST_F(DosScanTest, RandomListsGiveTheSameOutput)
{
    Random r{12345};
    for (int round = 0; round < 150; round++) {
        std::string list = random_list(&r, round % 5 == 0);
        std::vector<std::string> texts = random_list_texts(&r, list, dos_scan_handles);
        for (const auto &text : texts)
            expect_same(list, text, "random list " + std::to_string(round), random_sizes);
    }
}

// Lists in which nearly every line is printed, which the scan prints as they stand.
TEST_F(DosScanTest, RandomListsNearlyEveryLinePrinted)
{
    Random r{4242};
    for (int round = 0; round < 60; round++) {
        std::string text;
        std::string list = dense_random_list(&r, &text);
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
