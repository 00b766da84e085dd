// list_scans_dos.cpp - the list scan of the DOS program: the table loop of dos_scan, the piece reader for the rest.
#include "buffer_sizes.h"
#include "dos_scan.h"
#include "list_scans.h"
#include "piece_reader.h"

namespace {

// A block of the list, with the room for the unfinished line in front of it and
// the byte that stops the scan loop behind it.
unsigned char list_buf[DOS_SCAN_CARRY + LIST_BUFFER_SIZE + 1];
static_assert(sizeof list_buf <= TOOL_BUFFER_SHARE, "LINEPICK's buffer fits in the segment");

} // namespace

bool scan_open_list(int handle, const char *text)
{
    if (dos_scan_handles(text))
        return dos_scan(handle, list_buf, sizeof list_buf, text);
    // A text with a line end or Ctrl-Z in it, or longer than a piece.
    Stream list;
    stream_attach(&list, handle, false, list_buf, LIST_BUFFER_SIZE);
    return print_matching_pieces(&list, text);
}
