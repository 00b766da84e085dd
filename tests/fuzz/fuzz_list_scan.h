// fuzz_list_scan.h - for the targets that check one of LINEPICK's list scans against the
// straightforward piece reader: what either prints for a list. A header of its own, as
// only these targets link LINEPICK's code.
#pragma once

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "piece_reader.h"
#include "stream.h"

// A list scan that prints what print_matching_pieces prints, reading the list on
// handle through the caller's buffer of size bytes.
using FuzzListScan = bool (*)(int handle, unsigned char *buf, unsigned size, const char *text);

// What scan prints for the list, or the piece reader where scan is null, read from
// a file or from a pipe in chunks that random chooses.
inline std::string fuzz_list_printed(FuzzListScan scan, const std::string &list,
                                     const std::string &text, unsigned buf_size, bool from_pipe,
                                     FuzzRandom random)
{
    fuzz_capture_start();
    auto *buf = static_cast<unsigned char *>(std::malloc(buf_size));
    Stream s;
    ChunkedPipe pipe;
    fuzz_stream_open(&s, buf, buf_size, list, from_pipe, &pipe, &random, 3000, 300, "list");
    bool ok = scan ? scan(s.handle, buf, buf_size, text.c_str())
                   : print_matching_pieces(&s, text.c_str());
    fuzz_check(ok, "the scan reports a read failure");
    if (from_pipe)
        fuzz_pipe_finish(&pipe);
    else
        stream_close(&s);
    std::free(buf);
    return fuzz_capture_end();
}
