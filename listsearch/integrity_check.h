// integrity_check.h - LINEPICK's check of its own program file against the stamp written at build time.
#pragma once

#include "stamp_record.h"

// The check reads the program file in blocks of this many bytes.
enum { INTEGRITY_READ_SIZE = 4096 };

// The stamp record in the program's own data, which the stamp tool fills in.
extern volatile unsigned char program_stamp[STAMP_RECORD_SIZE];

// Whether the file at path holds the stamp record with the stamped flag and a
// checksum that matches the file. False for a missing path, a file that cannot
// be opened or read, one without the record, unstamped, or with any byte changed.
bool program_file_intact(const char *path);
