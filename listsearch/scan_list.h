// scan_list.h - the list scan: prints the list lines that hold the search text, and colon lines.
#pragma once

// The pieces every scan prints are the piece reader's.
#include "piece_reader.h"

// Opens the list file named by LINEPICK (unchanged, however long), or
// C:\@@UTL\PHONE.TXT when it is not set, and prints every piece that holds text
// or begins with ":". Reports a list that cannot be opened or read with one
// line on standard output. text is upper-cased and not empty.
void scan_list(const char *text);
