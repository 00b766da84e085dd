// list_scans_host.cpp - the list scans of the host programs: the block scan on the mapped list or on reads, else the piece reader.
#include "block_scan.h"
#include "buffer_sizes.h"
#include "list_scans.h"
#include "mapped_scan.h"
#include "piece_reader.h"

namespace {

// Reading the list a block at a time.
unsigned char list_buf[LIST_BUFFER_SIZE];

} // namespace

bool scan_open_list(int handle, const char *text)
{
    if (scan_blocks_handles(text)) {
        MappedScan mapped = scan_mapped(handle, text);
        if (mapped != MappedScan::NOT_MAPPED)
            return mapped == MappedScan::DONE;
        return scan_blocks(handle, list_buf, sizeof list_buf, text);
    }
    Stream list;
    stream_attach(&list, handle, false, list_buf, sizeof list_buf);
    return print_matching_pieces(&list, text);
}
