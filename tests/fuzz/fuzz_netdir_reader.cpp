// fuzz_netdir_reader.cpp - TABSCAN's record reader over a pipe that hands out reads of
// arbitrary sizes: the records are the input's 128-byte pieces in order, each with its
// zero byte behind it, and the first short count is what is left of the input.
//
// Input: a seed (2 bytes) for the pipe's chunk sizes, then the file's bytes.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "netdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    FuzzRandom random{in.take_u16()};
    std::string file = in.rest();
    std::vector<unsigned> chunks;
    for (int i = 0; i < 16; i++)
        chunks.push_back(1 + random.below(i % 4 == 0 ? 5000 : 200));

    ChunkedPipe pipe;
    fuzz_pipe_start(&pipe, file, chunks);
    size_t at = 0;
    for (;;) {
        DirectoryRecord r;
        std::memset(&r, 0x55, sizeof r);
        int got = netdir_read(pipe.read_fd, &r);
        fuzz_check(r.bytes[RECORD_SIZE] == 0, "no zero byte behind the record");
        size_t left = file.size() - at;
        if (left < RECORD_SIZE) {
            fuzz_check(got == static_cast<int>(left), "the short count is not what is left");
            fuzz_check(std::memcmp(r.bytes, file.data() + at, left) == 0,
                       "the short piece differs");
            break;
        }
        fuzz_check(got == static_cast<int>(RECORD_SIZE), "a whole record read short");
        fuzz_check(std::memcmp(r.bytes, file.data() + at, RECORD_SIZE) == 0, "the record differs");
        at += RECORD_SIZE;
    }
    // Closed as TABSCAN closes it, so that the reader's block goes with it.
    netdir_close(pipe.read_fd);
    pipe.read_fd = -1;
    fuzz_pipe_finish(&pipe);
    return 0;
}
