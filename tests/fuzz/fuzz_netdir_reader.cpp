// fuzz_netdir_reader.cpp - TABSCAN's record reader over a pipe that hands out reads of
// arbitrary sizes, taking now one record into a working copy, now the whole records
// that follow in the reader's block: the records are the input's 128-byte pieces in
// order, each copy with its zero byte behind it, and the first short count is what is
// left of the input.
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
        size_t left = file.size() - at;
        if (random.below(2) == 0) {
            unsigned count = 0;
            bool failed = true;
            const unsigned char *records = netdir_next_records(pipe.read_fd, &count, &failed);
            fuzz_check(!failed, "the end of the pipe taken for a failed read");
            if (left < RECORD_SIZE) {
                fuzz_check(records == nullptr, "records behind the last whole one");
                break;
            }
            fuzz_check(records != nullptr && count >= 1 && count <= left / RECORD_SIZE,
                       "the count of whole records");
            fuzz_check(std::memcmp(records, file.data() + at, count * RECORD_SIZE) == 0,
                       "the records in the block differ");
            at += count * RECORD_SIZE;
            continue;
        }
        DirectoryRecord r;
        std::memset(&r, 0x55, sizeof r);
        int got = netdir_read(pipe.read_fd, &r);
        fuzz_check(r.bytes[RECORD_SIZE] == 0, "no zero byte behind the record");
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
