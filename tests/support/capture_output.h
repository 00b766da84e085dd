// capture_output.h - unit test fixture: a scratch directory and captured standard output.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "scratch_dir.h"
#include "stream.h"

// A fresh directory per test, and standard output captured on request.
class ScratchTest : public ScratchDirTest {
  protected:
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

  private:
    std::string out_path;
    int out_fd = -1;
    unsigned char out_buf[512];
};
