// posix_test.cpp - the POSIX interface: DOS paths, letter case, read-only and taken files, environment.
#include "platform.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Runs the sys_ calls on real files under a scratch directory and checks what they return and what
// is left on disk. The helpers lay files out by their exact POSIX names; the tests then reach them
// by DOS paths, other letter case, links or open handles. The bytes are read back either through
// the interface (read_dos) or past it (contents), so that a call is not judged only by its own
// counterpart.
class PosixTest : public ScratchDirTest {
  protected:
    // Makes one level only, so parents come first. A failed ASSERT leaves just this helper; the
    // test itself runs on.
    void make_dir(const std::string &rel) const { ASSERT_EQ(mkdir(path(rel).c_str(), 0777), 0); }
    void make_file(const std::string &rel, const std::string &bytes, mode_t mode = 0644) const
    {
        // chmod sets the bits whatever the umask is, and comes after the writing, so that a 0444
        // file can still be given its bytes.
        ASSERT_EQ(chmod(write_file(rel, bytes).c_str(), mode), 0);
    }
    std::string contents(const std::string &rel) const
    {
        // The marker keeps a file that is not there apart from an empty one, which gives "".
        return access(path(rel).c_str(), F_OK) == 0 ? read_file(path(rel)) : "<missing>";
    }
    // What sys_open_read finds at the DOS path (dir + "\" + rel), or "<none>".
    std::string read_dos(const std::string &rel) const
    {
        std::string p = dir + "\\" + rel;
        int h = sys_open_read(p.c_str());
        if (h == NO_HANDLE)
            return "<none>";
        char buf[256];
        // A single read is enough: the files the tests make are far shorter than 256 bytes.
        int n = sys_read(h, buf, sizeof buf);
        EXPECT_TRUE(sys_close(h));
        return n < 0 ? "<failed>" : std::string(buf, static_cast<size_t>(n));
    }
};

TEST_F(PosixTest, DosPathsFindTheTreeBlindToCase)
{
    make_dir("MHS");
    make_dir("MHS/MAIL");
    make_dir("MHS/MAIL/PUBLIC");
    make_file("MHS/MAIL/PUBLIC/NETDIR.TAB", "upper");
    make_dir("lower");
    make_file("lower/phone.txt", "lower");
    EXPECT_EQ(read_dos("MHS\\MAIL\\PUBLIC\\NETDIR.TAB"), "upper");
    EXPECT_EQ(read_dos("mhs\\Mail\\public\\netdir.tab"), "upper");
    EXPECT_EQ(read_dos("MHS/mail\\PUBLIC/NetDir.Tab"), "upper");
    EXPECT_EQ(read_dos("LOWER\\PHONE.TXT"), "lower");
    // One letter short of NETDIR.TAB: a prefix is no match.
    EXPECT_EQ(read_dos("MHS\\MAIL\\PUBLIC\\NETDIR.TA"), "<none>");
    EXPECT_EQ(read_dos("MHS\\MAIL\\NOPE\\NETDIR.TAB"), "<none>");
    // A directory is found by its name but opens neither for reading nor as an output.
    EXPECT_EQ(read_dos("MHS\\MAIL"), "<none>");
    EXPECT_EQ(sys_create((dir + "\\MHS").c_str()), NO_HANDLE);
}

TEST_F(PosixTest, ExactNameWinsOverBlindMatch)
{
    make_file("a.txt", "small");
    make_file("A.TXT", "big");
    EXPECT_EQ(read_dos("a.txt"), "small");
    EXPECT_EQ(read_dos("A.TXT"), "big");
    // Of several blind matches the lowest by byte order is taken.
    EXPECT_EQ(read_dos("a.TXT"), "big");
}

TEST_F(PosixTest, CreateEmptiesBlindMatchOrCreatesAsGiven)
{
    make_dir("Out");
    make_file("Out/LM.NEW", "old", 0600);
    int h = sys_create((dir + "\\out\\lm.new").c_str());
    ASSERT_NE(h, NO_HANDLE);
    EXPECT_TRUE(sys_write(h, "new", 3));
    EXPECT_TRUE(sys_close(h));
    EXPECT_EQ(contents("Out/LM.NEW"), "new");
    EXPECT_EQ(contents("Out/lm.new"), "<missing>");
    struct stat st;
    ASSERT_EQ(stat(path("Out/LM.NEW").c_str(), &st), 0);
    // The mode 0600 is still there because the existing file was emptied in place, not replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // With the mask fixed at 022, a request for 0666 gives 0644 whatever the caller's umask. The
    // mask belongs to the whole process, so it is put back at once.
    mode_t old_mask = umask(022);
    h = sys_create((dir + "\\OUT\\Alpha.MHS").c_str());
    umask(old_mask);
    ASSERT_NE(h, NO_HANDLE);
    EXPECT_TRUE(sys_close(h));
    ASSERT_EQ(stat(path("Out/Alpha.MHS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Checked before anything is emptied, and also when the tests run as root.
TEST_F(PosixTest, CreateRefusesReadOnlyFile)
{
    make_file("RO.MHS", "keep", 0444);
    EXPECT_EQ(sys_create(path("RO.MHS").c_str()), NO_HANDLE);
    EXPECT_EQ(sys_create(path("ro.mhs").c_str()), NO_HANDLE);
    EXPECT_EQ(contents("RO.MHS"), "keep");
    // 0444 has no write bit and is refused even to root. 0020 has one, but not for the owner, so
    // the system decides: root gets in, an ordinary owner does not.
    make_file("GROUP.MHS", "", 0020);
    int h = sys_create(path("GROUP.MHS").c_str());
    if (h != NO_HANDLE) {
        EXPECT_TRUE(sys_close(h));
    }
    EXPECT_EQ(h != NO_HANDLE, geteuid() == 0);
}

// An output is opened whole and taken: a second open of the file, by its name or
// a link, fails until the first handle is closed, and the file is emptied only
// when asked; handles on one file are told by the file, not the path.
TEST_F(PosixTest, OutputOpenTakesTheFileWithoutEmptyingIt)
{
    make_file("LM.NEW", "old");
    // A hard link: two names for one file.
    ASSERT_EQ(link(path("LM.NEW").c_str(), path("HUB.MHS").c_str()), 0);
    make_file("OTHER.MHS", "other");
    int h = sys_open_output(path("lm.new").c_str());
    ASSERT_NE(h, NO_HANDLE);
    EXPECT_EQ(contents("LM.NEW"), "old");
    EXPECT_EQ(sys_open_output(path("LM.NEW").c_str()), NO_HANDLE);
    EXPECT_EQ(sys_open_output(path("HUB.MHS").c_str()), NO_HANDLE);
    EXPECT_EQ(sys_create(path("LM.NEW").c_str()), NO_HANDLE);
    EXPECT_EQ(contents("LM.NEW"), "old");

    // Opening for reading still works while the output is held.
    int by_link = sys_open_read(path("HUB.MHS").c_str());
    int other = sys_open_output(path("OTHER.MHS").c_str());
    ASSERT_NE(by_link, NO_HANDLE);
    ASSERT_NE(other, NO_HANDLE);
    EXPECT_TRUE(sys_same_file(h, by_link));
    EXPECT_TRUE(sys_same_file(h, h));
    EXPECT_FALSE(sys_same_file(h, other));
    EXPECT_EQ(contents("OTHER.MHS"), "other");

    EXPECT_TRUE(sys_empty_file(h));
    EXPECT_EQ(contents("LM.NEW"), "");
    EXPECT_TRUE(sys_close(h));
    EXPECT_TRUE(sys_close(by_link));
    EXPECT_TRUE(sys_close(other));
    h = sys_open_output(path("HUB.MHS").c_str());
    EXPECT_NE(h, NO_HANDLE);
    EXPECT_TRUE(sys_close(h));
}

TEST_F(PosixTest, ReadAndDevices)
{
    make_file("data", "0123456789");
    int h = sys_open_read(path("data").c_str());
    ASSERT_NE(h, NO_HANDLE);
    char buf[16];
    EXPECT_EQ(sys_read(h, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Ten bytes in all: 4 are gone, so a request for 16 gives the remaining 6, and the next gives
    // 0 for the end.
    EXPECT_EQ(sys_read(h, buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(sys_read(h, buf, sizeof buf), 0);
    EXPECT_FALSE(sys_write(h, "x", 1));
    EXPECT_FALSE(sys_is_char_device(h));
    EXPECT_TRUE(sys_close(h));
    EXPECT_EQ(sys_open_read(dir.c_str()), NO_HANDLE);

    int null_handle = sys_open_read("/dev/null");
    ASSERT_NE(null_handle, NO_HANDLE);
    EXPECT_TRUE(sys_is_char_device(null_handle));
    EXPECT_TRUE(sys_close(null_handle));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The raw descriptor serves as a handle here.
    EXPECT_FALSE(sys_is_char_device(fds[0]));
    close(fds[0]);
    close(fds[1]);
}

TEST_F(PosixTest, EnvironmentByExactName)
{
    ASSERT_EQ(setenv("PLATFORM_TEST_VAR", " a=b ", 1), 0);
    ASSERT_EQ(setenv("PLATFORM_TEST_EMPTY", "", 1), 0);
    ASSERT_NE(sys_getenv("PLATFORM_TEST_VAR"), nullptr);
    EXPECT_STREQ(sys_getenv("PLATFORM_TEST_VAR"), " a=b ");
    // Set but empty is a value, not nullptr.
    ASSERT_NE(sys_getenv("PLATFORM_TEST_EMPTY"), nullptr);
    EXPECT_STREQ(sys_getenv("PLATFORM_TEST_EMPTY"), "");
    EXPECT_EQ(sys_getenv("PLATFORM_TEST_VA"), nullptr);
    EXPECT_EQ(sys_getenv("platform_test_var"), nullptr);
    EXPECT_EQ(sys_getenv("PLATFORM_TEST_VAR "), nullptr);
    unsetenv("PLATFORM_TEST_VAR");
    unsetenv("PLATFORM_TEST_EMPTY");
}

TEST_F(PosixTest, ProgramPathNamesThisProgram)
{
    const char *p = sys_program_path();
    ASSERT_NE(p, nullptr);
    std::string s = p;
    // Without a slash, rfind gives npos, and npos + 1 is 0: the whole string is compared.
    EXPECT_EQ(s.substr(s.rfind('/') + 1), "platform_test");
}

} // namespace
