// scan_state.h - what the parts of the block scan share: the text and its filter, the bytes in view, what is printed.
#pragma once

#include "filter_choice.h"
#include "search_form.h"

constexpr unsigned NONE = ~0u;

// The view goes through in chunks that stay in the processor's cache between
// the passes over them.
constexpr unsigned CHUNK = 32768;

// Positions are indices into buf, the list's bytes in view.
struct Scan {
    SearchForm form;
    bool skips_usable; // the search from the text's end can take the text
    Filter filter;
    bool filter_chosen;
    unsigned misses; // filter passes that were no match since the filter was chosen

    const unsigned char *buf;
    bool has_zero; // the bytes in view hold a zero byte

    // The 64-byte blocks of buf[flag_from..flag_end) whose bit in flags is clear
    // hold no zero byte, Ctrl-Z or colon, and no match starts there; the searches
    // pass over them.
    unsigned flag_from, flag_end;
    unsigned long long flags[CHUNK / 64 / 64];
    unsigned unflagged_chunks; // chunks to go without flags

    // The searches run up to region_end. Their last answers: the first match start
    // at or after match_from, the first colon that may begin a piece at or after
    // colon_from; NONE where there is none.
    unsigned region_end;
    unsigned match_from, match_at;
    unsigned colon_from, colon_at;

    // Printed bytes not yet handed to standard output: buf[run_start..run_end).
    unsigned run_start, run_end;
    // The end of the bytes of buf handed to standard output last; the bytes of
    // views before lie before buf.
    const unsigned char *handed_end;
    bool stopped; // standard output failed: the scan ends at once
};

// Adds buf[from..to) to what is printed, joining it to the run before when they touch.
void print_bytes(Scan *s, unsigned from, unsigned to);

// Prints the piece buf[start..lf], which ends with the LF at lf, with a CR put
// before the LF where the list has none.
void print_to_line_end(Scan *s, unsigned start, unsigned lf);

// Hands what is printed to standard output; sets stopped when that fails.
void flush_run(Scan *s);
