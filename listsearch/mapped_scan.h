// mapped_scan.h - the block scan on the list where it lies: a regular file, mapped a window at a time.
#pragma once

enum class MappedScan { NOT_MAPPED, DONE, READ_FAILED };

// The bytes of a view: few enough for the scan's unsigned positions and the
// address space, enough that mapping and unmapping do not count. With 64-bit
// addresses a view of 1 GiB: sparse texts took 1.03 to 1.08 times
// as long in views of 64 MiB, whose pages the system maps and unmaps again
// (bench/README.md).
constexpr unsigned MAP_WINDOW = sizeof(void *) >= 8 ? 1024u << 20 : 64u << 20;

// Prints what scan_blocks prints for the list open on handle and text, on views
// of the file of window bytes (at least 2 * MAP_ALIGN) instead of reads. NOT_MAPPED, with nothing read or printed, when
// the list is no file that can be mapped (the caller reads it instead);
// READ_FAILED when the file shrank under the scan, which stops at the first byte
// it cannot read, or at the first write that finds the file shorter than what
// was copied: what was written before stays, what was copied since is dropped,
// so that no byte from behind the cut is printed.
MappedScan scan_mapped(int handle, const char *text, unsigned window = MAP_WINDOW);
