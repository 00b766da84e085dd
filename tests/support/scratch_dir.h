// scratch_dir.h - unit test fixture: a fresh directory per test, removed with all it holds.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The test programs of the Windows build run on its C runtime, which opens files in
// text mode unless told, names the scratch place TEMP and has no symbolic links.
#if defined(_WIN32)
#include <direct.h>
#include <errno.h>
#include <io.h>
#include <process.h>
#include <string.h>
constexpr int SCRATCH_BINARY = O_BINARY;
inline const char *scratch_root()
{
    return getenv("TEMP");
}
// The XXXXXX at the end of tmpl become the process and a count (_mktemp has only
// 26 names per template and process).
inline char *make_scratch_dir(char *tmpl)
{
    static unsigned count = 0;
    char *x = tmpl + strlen(tmpl) - 6;
    for (int tries = 0; tries < 1000; tries++) {
        snprintf(x, 7, "%03u%03u", static_cast<unsigned>(_getpid()) % 1000, count++ % 1000);
        if (_mkdir(tmpl) == 0)
            return tmpl;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
inline int lstat(const char *path, struct stat *st)
{
    return stat(path, st);
}
#else
constexpr int SCRATCH_BINARY = 0;
inline const char *scratch_root()
{
    return getenv("TMPDIR");
}
inline char *make_scratch_dir(char *tmpl)
{
    return mkdtemp(tmpl);
}
#endif

// Every file a test makes goes into its own directory below TMPDIR (or /tmp; TEMP
// on Windows), so that tests can run at once and a run leaves nothing behind.
class ScratchDirTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *tmp = scratch_root();
        char tmpl[4096];
        int n = snprintf(tmpl, sizeof tmpl, "%s/tools_test.XXXXXX", tmp && *tmp ? tmp : "/tmp");
        ASSERT_TRUE(n > 0 && static_cast<size_t>(n) < sizeof tmpl);
        ASSERT_NE(make_scratch_dir(tmpl), nullptr) << tmpl;
        dir = tmpl;
    }
    void TearDown() override
    {
        if (!dir.empty()) {
            EXPECT_TRUE(remove_tree(dir)) << "left behind: " << dir;
        }
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string write_file(const std::string &name, const std::string &bytes) const
    {
        std::string p = path(name);
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | SCRATCH_BINARY, 0666);
        EXPECT_GE(fd, 0) << p;
        EXPECT_EQ(write(fd, bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<ssize_t>(bytes.size()));
        close(fd);
        return p;
    }
    static std::string read_file(const std::string &p)
    {
        std::string out;
        int fd = open(p.c_str(), O_RDONLY | SCRATCH_BINARY);
        EXPECT_GE(fd, 0) << p;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        close(fd);
        return out;
    }

    std::string dir;

  private:
    // Tests make read-only files and directories: each directory is opened up
    // before its entries go. Links are removed, never followed.
    static bool remove_tree(const std::string &p)
    {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0)
            return false;
        if (!S_ISDIR(st.st_mode))
            return unlink(p.c_str()) == 0;
        if (chmod(p.c_str(), 0700) != 0)
            return false;
        DIR *d = opendir(p.c_str());
        if (d == nullptr)
            return false;
        bool ok = true;
        while (struct dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string entry = p;
            entry += '/';
            entry += name;
            ok = remove_tree(entry) && ok;
        }
        closedir(d);
        return rmdir(p.c_str()) == 0 && ok;
    }
};
