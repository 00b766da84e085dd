// fuzz_netdir_reader.cpp - TABSCAN's record reader over a pipe that hands out reads of
// arbitrary sizes, as TABSCAN reads it: now with a look at the first record before the
// pass, now without. The records handed out are the input's whole 128-byte pieces in
// order, from the first on whether it was looked at or not, and a trailing piece is
// passed over; an LF among them is told.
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
    bool failed = true;
    if (random.below(2) == 0) {
        const unsigned char *first = netdir_first_record(pipe.read_fd, &failed);
        fuzz_check(!failed, "the end of the pipe taken for a failed read");
        fuzz_check((first != nullptr) == (file.size() >= RECORD_SIZE),
                   "a first record where the file holds none, or none where it holds one");
        fuzz_check(first == nullptr || std::memcmp(first, file.data(), RECORD_SIZE) == 0,
                   "the first record differs");
    }
    size_t at = 0;
    Records records;
    while (netdir_next_records(pipe.read_fd, &records, &failed)) {
        size_t n = records.count * RECORD_SIZE;
        fuzz_check(records.count >= 1 && n <= file.size() - at, "the count of whole records");
        fuzz_check(std::memcmp(records.first, file.data() + at, n) == 0,
                   "the records in the block differ");
        fuzz_check(records.lf == (file.substr(at, n).find('\n') != std::string::npos),
                   "an LF among the records not told, or one told where there is none");
        at += n;
    }
    fuzz_check(!failed, "the end of the pipe taken for a failed read");
    fuzz_check(file.size() - at < RECORD_SIZE, "whole records left unread");
    // Closed as TABSCAN closes it, so that the reader's block goes with it.
    netdir_close(pipe.read_fd);
    pipe.read_fd = -1;
    fuzz_pipe_finish(&pipe);
    return 0;
}
