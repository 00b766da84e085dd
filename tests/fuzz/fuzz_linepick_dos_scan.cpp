// fuzz_linepick_dos_scan.cpp - the DOS program's list scan against the straightforward
// piece reader (print_matching_pieces, itself checked by fuzz_linepick_pieces): the same
// printed bytes for every list, text and block size the DOS scan takes.
//
// Input: buffer size (2 bytes; DOS_SCAN_MIN_BUFFER to 4 KiB more), mode (1 byte: bit 0
// reads from a pipe, bit 1 upper-cases the text first, bits 2 to 4 repeat the list 1 to 8
// times, bit 6 puts the text, its letters in either case, into every line of the list at
// a place from the seed, so that line after line is printed), a seed (2 bytes) for the
// pipe's chunk sizes and the places, the text's length (1 byte; 1 to 16) and the text
// (zero bytes become "A"), then the list.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "dos_scan.h"
#include "fuzz_support.h"
#include "piece_reader.h"
#include "search_text.h"
#include "stream.h"

namespace {

// What one of the two scans prints for the list, read from a file or a pipe.
std::string printed(bool dos, const std::string &list, const std::string &text, unsigned buf_size,
                    bool from_pipe, FuzzRandom random)
{
    fuzz_capture_start();
    auto *buf = static_cast<unsigned char *>(std::malloc(buf_size));
    Stream s;
    ChunkedPipe pipe;
    fuzz_stream_open(&s, buf, buf_size, list, from_pipe, &pipe, &random, 3000, 300, "list");
    bool ok = dos ? dos_scan(s.handle, buf, buf_size, text.c_str())
                  : print_matching_pieces(&s, text.c_str());
    fuzz_check(ok, "the scan reports a read failure");
    if (from_pipe)
        fuzz_pipe_finish(&pipe);
    else
        stream_close(&s);
    std::free(buf);
    return fuzz_capture_end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = DOS_SCAN_MIN_BUFFER + in.take_u16() % 4097;
    unsigned mode = in.take_byte();
    FuzzRandom random{in.take_u16()};
    unsigned text_len = 1 + in.take_byte() % 16;
    std::string text;
    for (unsigned i = 0; i < text_len; i++) {
        char c = static_cast<char>(in.take_byte());
        text += c == 0 ? 'A' : c;
    }
    if (mode & 2)
        upper_case(text.data());
    if (!dos_scan_handles(text.c_str()))
        return 0;
    std::string list;
    std::string once = in.rest();
    for (unsigned i = 0; i <= (mode >> 2) % 8; i++)
        list += once;
    if (mode & 64) {
        std::string dense;
        size_t from = 0;
        while (from < list.size()) {
            size_t lf = list.find('\n', from);
            size_t end = lf == std::string::npos ? list.size() : lf;
            size_t at = from + random.below(static_cast<unsigned>(end - from) + 1);
            dense.append(list, from, at - from);
            for (char c : text)
                dense += c >= 'A' && c <= '_' && random.below(2) ? static_cast<char>(c + 32) : c;
            dense.append(list, at, (lf == std::string::npos ? end : lf + 1) - at);
            from = lf == std::string::npos ? end : lf + 1;
        }
        list = dense;
    }

    // The straightforward reader gets a buffer of its own size, so that the two
    // meet the line ends and Ctrl-Z at different places of their reads.
    bool from_pipe = mode & 1;
    std::string want = printed(false, list, text, 2 + random.below(600), from_pipe, random);
    std::string got = printed(true, list, text, buf_size, from_pipe, random);
    fuzz_check(got == want, "the DOS scan prints other bytes than the piece reader");
    return 0;
}
