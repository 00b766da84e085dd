// mapped_scan.cpp - the block scan on the list where it lies: a regular file, mapped a window at a time.
//
// A view saves the copy that a read makes; a file shrunk under it is told by the
// fault on a byte past its new end, or by its size once a view is scanned. Each
// view begins at the aligned offset before the unfinished line of the one before,
// so that the scan sees that line whole.
//
// The bytes printed are copied out of the view into standard output's buffer,
// where the rest of a page past a new end reads as zeros: standard output asks
// the file's size before it writes them (out_check_writes), so that only bytes
// copied while the list still held them go out.
#include "mapped_scan.h"

#include "block_scan.h"
#include "bytes.h"
#include "platform.h"
#include "scan_state.h"
#include "stream.h"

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

// The list, and the view the scan is in with its offset: every byte copied to
// standard output lies before the scan's handed_end there.
struct Copied {
    int handle;
    const Scan *scan;
    const unsigned char *view;
    unsigned long long offset;
};

// Below this many bytes a search for a zero byte costs less than asking the size.
constexpr unsigned SIZE_ASKED_FROM = 4096;

// The scan prints no zero byte, so bytes copied without one came from no page
// past a cut; a few bytes, as each write to a device holds, are looked at
// rather than the size asked for each.
bool list_holds_copied(void *arg, const unsigned char *bytes, unsigned n)
{
    if (n < SIZE_ASKED_FROM && mem_find(bytes, 0, n) == nullptr)
        return true;
    const Copied *c = static_cast<const Copied *>(arg);
    unsigned long long end = c->offset + static_cast<unsigned>(c->scan->handed_end - c->view);
    return sys_mappable_size(c->handle) >= end;
}

MappedScan scan_views(Scan *s, int handle, unsigned long long size, unsigned window, Copied *copied)
{
    unsigned long long pos = 0; // the list's bytes before pos are done
    bool ended = false;
    while (!ended && !block_scan_stopped(s)) {
        unsigned long long off = pos - pos % MAP_ALIGN;
        unsigned n = size - off < window ? static_cast<unsigned>(size - off) : window;
        const unsigned char *view = sys_map(handle, off, n);
        if (view == nullptr)
            return pos == 0 ? MappedScan::NOT_MAPPED : MappedScan::READ_FAILED;
        unsigned skip = static_cast<unsigned>(pos - off);
        copied->view = view;
        copied->offset = off;
        s->handed_end = view + skip;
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

} // namespace

MappedScan scan_mapped(int handle, const char *text, unsigned window)
{
    unsigned long long size = sys_mappable_size(handle);
    if (size == 0)
        return MappedScan::NOT_MAPPED;
    Scan scan;
    Scan *s = &scan;
    start_block_scan(s, text);
    Copied copied = {handle, s, nullptr, 0};
    out_check_writes(list_holds_copied, &copied);
    MappedScan result = scan_views(s, handle, size, window, &copied);
    // A failed check has stopped the scan; the bytes still held are checked here.
    if (!out_end_checks())
        result = MappedScan::READ_FAILED;
    return result;
}
