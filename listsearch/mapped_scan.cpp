// mapped_scan.cpp - the block scan on the list where it lies: a regular file, mapped a window at a time.
//
// A view saves the copy that a read makes; a file shrunk under it is told by the
// fault on a byte past its new end, or by its size once a view is scanned. Each
// view begins at the aligned offset before the unfinished line of the one before,
// so that the scan sees that line whole.
#include "mapped_scan.h"

#include "block_scan.h"
#include "platform.h"

namespace {

struct Work {
    Scan *scan;
    const unsigned char *bytes;
    unsigned len;
    bool ended;
    unsigned done;
};

void scan_work(void *arg)
{
    Work *w = static_cast<Work *>(arg);
    w->done = scan_view(w->scan, w->bytes, w->len, &w->ended);
}

} // namespace

MappedScan scan_mapped(int handle, const char *text, unsigned window)
{
    unsigned long long size = sys_mappable_size(handle);
    if (size == 0)
        return MappedScan::NOT_MAPPED;
    Scan scan;
    Scan *s = &scan;
    start_block_scan(s, text);
    unsigned long long pos = 0; // the list's bytes before pos are done
    bool ended = false;
    while (!ended && !block_scan_stopped(s)) {
        unsigned long long off = pos - pos % MAP_ALIGN;
        unsigned n = size - off < window ? static_cast<unsigned>(size - off) : window;
        const unsigned char *view = sys_map(handle, off, n);
        if (view == nullptr)
            return pos == 0 ? MappedScan::NOT_MAPPED : MappedScan::READ_FAILED;
        unsigned skip = static_cast<unsigned>(pos - off);
        Work w = {s, view + skip, n - skip, off + n == size, 0};
        bool readable = sys_guarded(scan_work, &w);
        sys_unmap(view, n);
        // Where the system shows the bytes past a new end as zeros rather than
        // faulting (the last page on POSIX; Wine, when the host shrinks the
        // file), the file's size tells.
        if (!readable || sys_mappable_size(handle) < off + n)
            return MappedScan::READ_FAILED;
        ended = w.ended;
        pos += w.done;
    }
    return MappedScan::DONE;
}
