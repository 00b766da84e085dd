// scan_list.cpp - the list scan: prints the list lines that hold the search text, and colon lines.
#include "scan_list.h"

#include "block_scan.h"
#include "buffer_sizes.h"
#include "find_text.h"
#include "platform.h"

namespace {

// Reading the list a block at a time.
unsigned char list_buf[LIST_BUFFER_SIZE];

} // namespace

void scan_list(const char *text)
{
    const char *path = sys_getenv("LINEPICK");
    if (path == nullptr)
        path = "C:\\@@UTL\\PHONE.TXT";
    int handle = sys_open_read(path);
    if (handle == NO_HANDLE) {
        out_printf("Error:  Could not open %s\n", path);
        return;
    }
    // The piece reader stays the reference, and takes the texts the block scan does not.
    // Nothing is written to the list, so its close cannot lose anything.
    bool read_ok;
    if (scan_blocks_handles(text)) {
        read_ok = scan_blocks(handle, list_buf, sizeof list_buf, text);
    } else {
        Stream list;
        stream_attach(&list, handle, false, list_buf, sizeof list_buf);
        read_ok = print_matching_pieces(&list, text);
    }
    sys_close(handle);
    if (!read_ok)
        out_printf("Error:  Could not read %s\n", path);
}

bool print_matching_pieces(Stream *list, const char *text)
{
    char piece[PIECE_MAX + 1];
    while (stream_gets(list, piece, sizeof piece) > 0)
        if ((find_text(piece, text) > 0 || piece[0] == ':') && !out_printf("%s", piece))
            return true; // standard output has failed: the end of the run reports it
    return !stream_failed(list);
}
