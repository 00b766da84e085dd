// fuzz_stream.cpp - the DOS text reader (stream_getc, stream_gets) against a naive reading of
// the same bytes, over files and over a pipe that hands out short reads.
//
// Input: buffer size (2 bytes; 2 to 1024), mode (1 byte: bit 0 reads from a pipe), a seed (2 bytes)
// for the sequence of calls and the pipe's chunk sizes, then the file's bytes.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "stream.h"

namespace {

// What stream_gets(size) owes from position at: up to size - 1 characters, the first LF included.
std::string naive_gets(const std::string &text, size_t at, unsigned size)
{
    std::string piece;
    while (piece.size() + 1 < size && at < text.size()) {
        piece += text[at++];
        if (piece.back() == '\n')
            break;
    }
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = 2 + in.take_u16() % 1023;
    bool from_pipe = in.take_byte() & 1;
    FuzzRandom random{in.take_u16()};
    std::string raw = in.rest();
    std::string text = naive_dos_text(raw);

    // The buffer in an allocation of its exact size, so that any overrun is caught.
    auto *buf = static_cast<unsigned char *>(std::malloc(buf_size));
    Stream s;
    ChunkedPipe pipe;
    fuzz_stream_open(&s, buf, buf_size, raw, from_pipe, &pipe, &random, 600, 8, "in");

    size_t at = 0;
    for (int ended_calls = 0; ended_calls < 2;) {
        if (random.below(2) == 0) {
            int c = stream_getc(&s);
            if (at < text.size()) {
                fuzz_check(c == static_cast<unsigned char>(text[at]),
                           "stream_getc: other character");
                at++;
            } else {
                fuzz_check(c == -1, "stream_getc: no end");
                ended_calls++;
            }
        } else {
            unsigned dst_size = 1 + random.below(random.below(4) == 0 ? 300 : 4);
            char *dst = static_cast<char *>(std::malloc(dst_size));
            unsigned got = stream_gets(&s, dst, dst_size);
            std::string want = naive_gets(text, at, dst_size);
            fuzz_check(got == want.size(), "stream_gets: other count");
            fuzz_check(std::string(dst, got) == want, "stream_gets: other characters");
            fuzz_check(dst[got] == 0, "stream_gets: no zero byte behind");
            at += got;
            if (at == text.size() && dst_size > 1 && got == 0)
                ended_calls++;
            std::free(dst);
        }
    }
    fuzz_check(!stream_failed(&s), "the stream reports a failure");
    if (from_pipe)
        fuzz_pipe_finish(&pipe); // closes the handle
    else
        fuzz_check(stream_close(&s), "stream_close failed");
    std::free(buf);
    return 0;
}
