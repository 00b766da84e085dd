// list_scans_dos.cpp - the list scan of the DOS program: the piece reader, for every text.
//
// The block scan would take half to four fifths of the time on a list, for a
// third more code in the one segment (bench/dos_time.py, the link map); the
// piece reader keeps the program small and the DOS scan the reference one.
#include "buffer_sizes.h"
#include "list_scans.h"
#include "scan_list.h"

namespace {

unsigned char list_buf[LIST_BUFFER_SIZE];

} // namespace

bool scan_open_list(int handle, const char *text)
{
    Stream list;
    stream_attach(&list, handle, false, list_buf, sizeof list_buf);
    return print_matching_pieces(&list, text);
}
