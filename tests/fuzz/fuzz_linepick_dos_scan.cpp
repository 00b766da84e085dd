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

#include <string>

#include "dos_scan.h"
#include "fuzz_list_scan.h"
#include "fuzz_support.h"
#include "search_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = DOS_SCAN_MIN_BUFFER + in.take_u16() % 4097;
    unsigned mode = in.take_byte();
    FuzzRandom random{in.take_u16()};
    unsigned text_len = 1 + in.take_byte() % 16;
    std::string text = in.take_text(text_len);
    if (mode & 2)
        upper_case(text.data());
    if (!dos_scan_handles(text.c_str()))
        return 0;
    std::string list;
    std::string once = in.rest();
    for (unsigned i = 0; i <= (mode >> 2) % 8; i++)
        list += once;
    if (mode & 64)
        list = fuzz_text_in_every_line(list, text, &random);

    // The straightforward reader gets a buffer of its own size, so that the two
    // meet the line ends and Ctrl-Z at different places of their reads.
    bool from_pipe = mode & 1;
    std::string want =
        fuzz_list_printed(nullptr, list, text, 2 + random.below(600), from_pipe, random);
    std::string got = fuzz_list_printed(dos_scan, list, text, buf_size, from_pipe, random);
    fuzz_check(got == want, "the DOS scan prints other bytes than the piece reader");
    return 0;
}
