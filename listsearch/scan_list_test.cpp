// scan_list_test.cpp - the list scan: pieces of long lines, colon lines, DOS text, open and read failures.
#include "scan_list.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "bytes.h"
#include "capture_output.h"
#include "platform.h"

namespace {

std::string line_of(unsigned n, char fill = 'x')
{
    return std::string(n, fill);
}

// Runs scan_list as the program does, with the list named through LINEPICK and standard output
// captured. scan_open_list picks the scan for the text, so the expected output has to hold
// whichever scan that is.
class ScanListTest : public ScratchTest {
  protected:
    void TearDown() override
    {
        // The variable belongs to the whole process: left set, it would name this test's list to
        // the next one.
        unsetenv("LINEPICK");
        ScratchTest::TearDown();
    }
    // Scans a list file with these bytes for text (already upper-cased); returns
    // standard output as it reaches a redirected file.
    std::string scan(const std::string &list, const char *text)
    {
        // setenv copies the path, so the temporary string may go at the end of the statement.
        setenv("LINEPICK", write_file("PHONE.TXT", list).c_str(), 1);
        capture_output();
        scan_list(text);
        return captured();
    }
};

TEST_F(ScanListTest, MatchingAndColonLines)
{
    // A colon counts only as the first character: of the two lines that begin with "x:", the one
    // with kraus is printed for its match and the other not at all. A bare ":" line is printed for
    // any text.
    const std::string list = ": Telephone list\r\n"
                             "Ann Kraus      x4410\r\n"
                             "Bob Lind       x4411\r\n"
                             "x: colon second, no match\r\n"
                             "x: colon second, kraus\r\n"
                             ":\r\n"
                             "KRAUSE Carl    x4412\r\n";
    EXPECT_EQ(scan(list, "KRAUS"), ": Telephone list\r\n"
                                   "Ann Kraus      x4410\r\n"
                                   "x: colon second, kraus\r\n"
                                   ":\r\n"
                                   "KRAUSE Carl    x4412\r\n");
    EXPECT_EQ(scan(list, "NOBODY"), ": Telephone list\r\n:\r\n");
}

TEST_F(ScanListTest, PiecesOfLongLines)
{
    // CR LF is read as one character, so 248 characters and the line end just fill a piece of 249.
    // With 249 characters the line end becomes a piece of its own, which does not match AB12, so
    // the next printed piece follows on the same line. In the boundary case the first piece ends
    // in "Ab" and the second begins with "12". Of the 600 characters, 498 are two full pieces of
    // a, and the colon then begins the third, so all three are printed, each for its own reason.
    struct {
        const char *what;
        std::string list;
        std::string text;
        std::string out;
    } cases[] = {
        {"248 characters arrive whole with the line end", line_of(244) + "Ab12\r\n" + "next\r\n",
         "AB12", line_of(244) + "Ab12\r\n"},
        {"249 characters come without the line end; the line end alone is not printed",
         line_of(245) + "Ab12\r\n" + ":colon\r\n", "AB12", line_of(245) + "Ab12:colon\r\n"},
        {"the piece holding the line end alone is tested like any other",
         line_of(249) + "\r\n" + "next", "\n", "\r\n"},
        {"250 characters: the last one and the line end form the second piece",
         line_of(249) + "Q\r\n", "Q", "Q\r\n"},
        {"300 characters: a match in the first piece runs on into the next print",
         "Ab12" + line_of(296) + "\r\n" + "Ab12\r\n", "AB12", "Ab12" + line_of(245) + "Ab12\r\n"},
        {"300 characters: a match in the second piece is printed alone",
         line_of(249) + line_of(47) + "Ab12\r\n", "AB12", line_of(47) + "Ab12\r\n"},
        {"300 characters: a text across the piece boundary is found in neither piece",
         line_of(247) + "Ab12" + line_of(49) + "\r\n", "AB12", ""},
        {"300 characters: a second piece that begins with a colon is printed",
         line_of(249) + ":" + line_of(50) + "\r\n", "NOBODY", ":" + line_of(50) + "\r\n"},
        {"a line of 600 characters is three pieces",
         line_of(498, 'a') + ":" + line_of(101) + "\r\n", "A",
         line_of(498, 'a') + ":" + line_of(101) + "\r\n"},
        {"a piece is never longer than 249 characters", line_of(249) + line_of(249) + "\r\n",
         std::string(250, 'X'), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan(c.list, c.text.c_str()), c.out) << c.what;
}

TEST_F(ScanListTest, DosText)
{
    // Line ends are printed as CR LF even where the list has an LF alone; a CR without an LF is an
    // ordinary character. Ctrl-Z (1a) ends the list wherever it stands, so the piece before it
    // comes out without a line end. In the last case 4090 + 5 characters put the CR at byte 4096
    // and the LF at byte 4097; 16 pieces of 249 take 3984 of the x, which leaves 106 before Kraus.
    struct {
        const char *what;
        std::string list;
        const char *text;
        std::string out;
    } cases[] = {
        {"a lone CR stays in the line", "a\rKraus\r\nb\r\n", "KRAUS", "a\rKraus\r\n"},
        {"a CR before the line end stays too", "Kraus\r\r\n", "KRAUS", "Kraus\r\r\n"},
        {"an LF alone ends a line", "Kraus\nLind\n", "LIND", "Lind\r\n"},
        {"a CR as the last byte", "Kraus\r", "KRAUS", "Kraus\r"},
        {"the last line without a line end", "Lind\r\nKraus", "KRAUS", "Kraus"},
        {"Ctrl-Z ends the list", "Kraus\r\n\x1aKraus again\r\n", "KRAUS", "Kraus\r\n"},
        {"Ctrl-Z in the middle of a line", "Kra\x1aus\r\n", "KRA", "Kra"},
        {"Ctrl-Z first", "\x1a: header\r\n", "X", ""},
        {"empty list", "", "X", ""},
        {"a CR LF pair across two blocks of the list", line_of(4090) + "Kraus\r\n", "KRAUS",
         line_of(4090 % PIECE_MAX) + "Kraus\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan(c.list, c.text), c.out) << c.what;
}

TEST_F(ScanListTest, ZeroByteEndsThePieceAsAString)
{
    // The lengths are given because a string made from the bare literal would stop at its first
    // zero byte. They count the zero byte and the CR LF and must change with the text.
    const std::string list = std::string("Kraus\0hidden\r\n", 14) +
                             std::string("ab\0Kraus\r\n", 10) + std::string(":\0x\r\n", 5) +
                             "Lind\r\n";
    // The first and third pieces are printed up to their zero byte, so both lose their line end
    // and join. The Kraus behind the zero byte in the second piece is not found.
    EXPECT_EQ(scan(list, "KRAUS"), "Kraus:");
    EXPECT_EQ(scan(list, "HIDDEN"), ":");
}

TEST_F(ScanListTest, AListThatCannotBeOpened)
{
    capture_output();
    setenv("LINEPICK", path("MISSING.TXT").c_str(), 1);
    scan_list("X");
    EXPECT_EQ(captured(), "Error:  Could not open " + path("MISSING.TXT") + "\r\n");

    // An empty value still counts as set: the empty path is tried and reported, not the default
    // one.
    capture_output();
    setenv("LINEPICK", "", 1);
    scan_list("X");
    EXPECT_EQ(captured(), "Error:  Could not open \r\n");

    capture_output();
    // On POSIX the backslashes are ordinary characters, so the default path is a file name in the
    // current directory, where no such file may exist for this test.
    unsetenv("LINEPICK");
    scan_list("X");
    EXPECT_EQ(captured(), "Error:  Could not open C:\\@@UTL\\PHONE.TXT\r\n");
}

TEST_F(ScanListTest, ALongListPathIsUsedWhole)
{
    // A path of more than 255 characters names the file it names, not a cut one.
    std::string nested = dir;
    // Each level adds 10 characters, 300 in all, and has to exist before the next is made inside
    // it.
    for (int i = 0; i < 30; i++) {
        nested += "/DIRECTORY";
        ASSERT_EQ(mkdir(nested.c_str(), 0777), 0);
    }
    std::string list = nested + "/PHONE.TXT";
    ASSERT_GT(list.size(), 300u);
    // write_file takes a name relative to dir, so dir and the slash after it are cut off.
    write_file(list.substr(dir.size() + 1), "Kraus\r\n");
    setenv("LINEPICK", list.c_str(), 1);
    capture_output();
    scan_list("KRAUS");
    EXPECT_EQ(captured(), "Kraus\r\n");

    // One character more than a file that exists: a path cut at its end would open that file
    // instead of failing. The message has to show the long path whole too.
    setenv("LINEPICK", (list + "X").c_str(), 1);
    capture_output();
    scan_list("KRAUS");
    EXPECT_EQ(captured(), "Error:  Could not open " + list + "X\r\n");
}

TEST_F(ScanListTest, AReadFailureAtTheStartIsReported)
{
    // /proc/self/mem opens, and reading it at offset 0 fails.
    setenv("LINEPICK", "/proc/self/mem", 1);
    capture_output();
    scan_list("X");
    EXPECT_EQ(captured(), "Error:  Could not read /proc/self/mem\r\n");
}

TEST_F(ScanListTest, AReadFailureInTheMiddleEndsThePieces)
{
    // The stream holds the list's first block; its next read fails, as on a network
    // drive that goes away. The handle is one that reads fail on: a directory's.
    int handle = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(handle, 0);
    unsigned char buf[64];
    Stream list;
    stream_attach(&list, handle, false, buf, sizeof buf);
    // The block as a fill leaves it: line ends already turned into LF.
    std::string block = ": header\nKraus\nLind, Kra";
    mem_copy(buf, block.data(), static_cast<unsigned>(block.size()));
    // Setting len makes the 24 copied bytes count as already read from the list, so the pieces
    // come from them first and the handle is read only when they are used up.
    list.len = static_cast<unsigned>(block.size());
    capture_output();
    // Called directly, as only this function takes a prepared stream. The failure shows in the
    // return value alone; the error line is printed by scan_list.
    EXPECT_FALSE(print_matching_pieces(&list, "KRA"));
    // The part of a line read before the failure is a piece like any other.
    EXPECT_EQ(captured(), ": header\r\nKraus\r\nLind, Kra");
    close(handle);
}

} // namespace
