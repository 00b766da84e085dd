// fuzz_linepick_fast_scan.cpp - LINEPICK's block scan against the straightforward piece
// reader (print_matching_pieces, itself checked by fuzz_linepick_pieces): the same printed
// bytes for every list, text and read size the block scan takes, and on the list as a
// mapped file.
//
// Input: buffer size (2 bytes; BLOCK_SCAN_MIN_BUFFER to 8 KiB more), mode (1 byte: bit 0
// reads from a pipe, bit 1 upper-cases the text first, bits 2 to 4 repeat the list 1 to 8
// times, so that it spans many blocks, bit 5 takes a long text of 200 to 249 characters and
// puts it into the list, its letters in either case, behind each repetition, bit 6 puts the
// text, its letters in either case, into every line of the list at a place from the seed, so
// that line after line is printed, bit 7 doubles
// the text behind itself, for the search a byte at a time that repeating texts get), a seed
// (2 bytes) for the pipe's chunk sizes, the text's length (1 byte; 1 to 16) and the text
// (zero bytes become "A"), then the list.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "block_scan.h"
#include "fuzz_list_scan.h"
#include "fuzz_support.h"
#include "mapped_scan.h"
#include "platform.h"
#include "search_text.h"

namespace {

// What the block scan prints for the list as a mapped file, in views of 128 KiB.
std::string printed_mapped(const std::string &list, const std::string &text)
{
    std::string path = fuzz_scratch_dir() + "/mapped";
    fuzz_write_file(path, list.data(), list.size());
    int handle = sys_open_read(path.c_str());
    fuzz_check(handle != NO_HANDLE, "cannot open the list");
    fuzz_capture_start();
    MappedScan result = scan_mapped(handle, text.c_str(), 2 * MAP_ALIGN);
    fuzz_check(result != MappedScan::READ_FAILED, "the mapped scan reports a read failure");
    sys_close(handle);
    return fuzz_capture_end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = BLOCK_SCAN_MIN_BUFFER + in.take_u16() % 8193;
    unsigned mode = in.take_byte();
    FuzzRandom random{in.take_u16()};
    bool long_text = mode & 32;
    unsigned text_len = long_text ? 200 + in.take_byte() % 50 : 1 + in.take_byte() % 16;
    std::string text = in.take_text(text_len);
    if (mode & 128)
        text += text;
    if (mode & 2)
        upper_case(text.data());
    std::string list;
    std::string once = in.rest();
    for (unsigned i = 0; i <= (mode >> 2) % 8; i++) {
        list += once;
        if (long_text)
            for (char c : text)
                list += c >= 'A' && c <= 'Z' && random.below(2) ? static_cast<char>(c + 32) : c;
    }
    if (!scan_blocks_handles(text.c_str()))
        return 0;
    if (mode & 64)
        list = fuzz_text_in_every_line(list, text, &random);

    // The straightforward reader gets a buffer of its own size, so that the two
    // meet the line ends and Ctrl-Z at different places of their reads.
    bool from_pipe = mode & 1;
    std::string want =
        fuzz_list_printed(nullptr, list, text, 2 + random.below(600), from_pipe, random);
    std::string got = fuzz_list_printed(scan_blocks, list, text, buf_size, from_pipe, random);
    fuzz_check(got == want, "the block scan prints other bytes than the piece reader");
    if (!from_pipe)
        fuzz_check(printed_mapped(list, text) == want,
                   "the block scan on the mapped list prints other bytes than the piece reader");
    return 0;
}
