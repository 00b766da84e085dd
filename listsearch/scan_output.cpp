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

} // namespace

void flush_run(Scan *s)
{
    // A chunk at a time, so that a check of the bytes copied (mapped_scan.cpp)
    // asks the list for at most a chunk more than standard output holds.
    for (unsigned from = s->run_start; from < s->run_end && !s->stopped;) {
        unsigned n = s->run_end - from < CHUNK ? s->run_end - from : CHUNK;
        s->handed_end = s->buf + from + n;
        write_bytes(s, s->buf + from, n);
        from += n;
    }
    s->run_start = s->run_end = 0;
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
