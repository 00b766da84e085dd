// mapped_scan.h - the block scan on the list where it lies: a regular file, mapped a window at a time.
#pragma once

enum class MappedScan { NOT_MAPPED, DONE, READ_FAILED };

// Prints what scan_blocks prints for the list open on handle and text, on views
// of the file instead of reads. NOT_MAPPED, with nothing read or printed, when
// the list is no file that can be mapped (the caller reads it instead);
// READ_FAILED when the file shrank under the scan, which stops at the first byte
// it cannot read and keeps what it printed before.
MappedScan scan_mapped(int handle, const char *text);
