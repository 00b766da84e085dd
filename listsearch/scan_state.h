// scan_state.h - the state of one block scan: the text and its filter, the bytes in view, what is printed.
#pragma once

#include "filter_choice.h"
#include "scan_kernels.h"
#include "search_form.h"
#include "skip_search.h"

// The view goes through in chunks that stay in the processor's cache between
// the passes over them.
constexpr unsigned CHUNK = 32768;

// Blocks before a chunk that its flags may take in: the end of a line the
// chunk before left unfinished.
constexpr unsigned HEAD_BLOCKS = 64;

static_assert((CHUNK / 64 + HEAD_BLOCKS + 63) / 64 <= 64, "a bit for each word of flags");

// Words of 64 bytes whose bits the span walk makes at once (span_walk.h).
constexpr unsigned SPAN_WORDS = 64;

// Positions are indices into buf, the list's bytes in view.
struct Scan {
    const ScanKernels *kernels; // the loops over the list's bytes, for this processor
    SearchForm form;
    Skips skips;
    bool skips_usable; // the search from the text's end can take the text
    Filter filter;
    bool filter_chosen; // from the first chunk of the list

    const unsigned char *buf;
    bool has_zero; // the bytes in view hold a zero byte

    // The 64-byte blocks of buf[flag_from..flag_end) whose bit in flags is clear
    // hold no zero byte, Ctrl-Z or colon, and no match starts filter.lead bytes
    // before a byte of theirs; the searches pass over them.
    unsigned flag_from, flag_end;
    unsigned long long flags[(CHUNK / 64 + HEAD_BLOCKS + 63) / 64];
    unsigned long long flag_words; // bit w set when flags[w] is not 0
    BlockBits flagged_any;         // the bits of all flagged blocks, or'ed
    // What each flagged block holds, for the searches (scan_kernels.h).
    BlockBits block_bits[CHUNK / 64 + HEAD_BLOCKS];
    unsigned unflagged_chunks; // chunks to go without flags

    // The searches run up to region_end. Their last answers: the first match start
    // at or after match_from, the first colon that may begin a piece at or after
    // colon_from; NONE where there is none.
    unsigned region_end;
    unsigned match_from, match_at;
    unsigned colon_from, colon_at;

    // The span walk's bits of LFs and filter passes, for words from a buf index.
    unsigned long long span_lf[SPAN_WORDS], span_pass[SPAN_WORDS];
    // The span's CRs and colons, for the walk over whole lines.
    unsigned long long span_cr[SPAN_WORDS], span_colon[SPAN_WORDS];

    // Printed bytes not yet handed to standard output: buf[run_start..run_end).
    unsigned run_start, run_end;
    // The end of the bytes of buf handed to standard output last; the bytes of
    // views before lie before buf.
    const unsigned char *handed_end;
    bool stopped; // standard output failed: the scan ends at once
};
