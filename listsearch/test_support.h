// test_support.h - unit test helpers: a scratch directory, whole-file reads and writes, captured output.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "stream.h"

// A fresh directory per test, removed afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/listsearch_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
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

    // Sends standard output into a file from here on; captured() ends that and
    // returns what was printed, as it would reach a redirected file.
    void capture_output()
    {
        out_path = path("stdout.out");
        out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ASSERT_GE(out_fd, 0);
        stream_attach(&std_out, out_fd, true, out_buf, sizeof out_buf);
    }
    std::string captured()
    {
        EXPECT_TRUE(stream_flush(&std_out));
        close(out_fd);
        return read_file(out_path);
    }

    std::string dir;

private:
    std::string out_path;
    int out_fd = -1;
    unsigned char out_buf[512];
};
