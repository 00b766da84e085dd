// scan_output.cpp - what the block scan prints: runs of the list's own bytes, handed on whole.
#include "scan_output.h"

#include "dos_chars.h"
#include "stream.h"

namespace {

// Nothing more is printed, and nothing more of the list is scanned, once
// standard output has failed; the end of the run reports it.
void write_bytes(Scan *s, const void *p, unsigned n)
{
    if (!out_write(p, n))
        s->stopped = true;
}

// Hands on buf[from..end) but its last chunk a chunk at a time, so that a check
// of the bytes copied (mapped_scan.cpp) asks the list for at most a chunk more
// than standard output holds. Returns where the rest begins. Out of line: most
// runs are short and never come here.
[[gnu::noinline]] unsigned write_chunks(Scan *s, unsigned from, unsigned end)
{
    for (; end - from > CHUNK && !s->stopped; from += CHUNK) {
        s->handed_end = s->buf + from + CHUNK;
        write_bytes(s, s->buf + from, CHUNK);
    }
    return from;
}

} // namespace

void flush_run(Scan *s)
{
    unsigned from = s->run_start;
    unsigned end = s->run_end;
    s->run_start = s->run_end = 0;
    if (end - from > CHUNK)
        from = write_chunks(s, from, end);
    if (end > from && !s->stopped) {
        s->handed_end = s->buf + end;
        write_bytes(s, s->buf + from, end - from);
    }
}

void print_bytes(Scan *s, unsigned from, unsigned to)
{
    if (from != s->run_end || s->run_end == s->run_start) {
        flush_run(s);
        s->run_start = from;
    }
    s->run_end = to;
}

void print_to_line_end(Scan *s, unsigned start, unsigned lf)
{
    if (lf > start && s->buf[lf - 1] == CR) {
        print_bytes(s, start, lf + 1);
        return;
    }
    print_bytes(s, start, lf);
    flush_run(s);
    if (!s->stopped)
        write_bytes(s, "\r", 1);
    print_bytes(s, lf, lf + 1);
}
