// capture_output.h - unit test fixture: a scratch directory and captured standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "scratch_dir.h"
#include "stream.h"

// A fresh directory per test, and standard output captured on request.
class ScratchTest : public ScratchDirTest {
  protected:
    // Sends standard output into a file from here on; captured() ends that and
    // returns what was printed, as it would reach a redirected file. The file is
    // made by the platform layer, whose handles the stream takes on every system.
    void capture_output()
    {
        out_path = path("stdout.out");
        out_handle = sys_create(out_path.c_str());
        ASSERT_NE(out_handle, NO_HANDLE);
        stream_attach(&std_out, out_handle, true, out_buf, sizeof out_buf);
    }
    std::string captured()
    {
        EXPECT_TRUE(stream_flush(&std_out));
        sys_close(out_handle);
        return read_file(out_path);
    }

  private:
    std::string out_path;
    int out_handle = NO_HANDLE;
    unsigned char out_buf[512];
};
