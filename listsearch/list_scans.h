// list_scans.h - the fastest list scan of the build for a text: the one the program runs.
#pragma once

#include "stream.h"

// Prints what print_matching_pieces prints for the list open on handle, not yet
// read from, and text (upper-cased, not empty), by the fastest scan this build
// has for the text. Returns false when a read failed.
bool scan_open_list(int handle, const char *text);
