// scratch_dir.h - unit test fixture: a fresh directory per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class ScratchDirTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tools_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // Tests make read-only files and directories; they must not stop the removal.
        std::string cmd = "chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string write_file(const std::string &name, const std::string &bytes) const
    {
        std::string p = path(name);
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        return p;
    }
    static std::string read_file(const std::string &p)
    {
        std::string out;
        int fd = open(p.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        close(fd);
        return out;
    }

    std::string dir;
};
