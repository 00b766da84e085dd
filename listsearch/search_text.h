// search_text.h - the search text: typed at the prompt, and upper-cased for the scan.
#pragma once

// Characters kept from the prompt; whatever is typed beyond them stays unread.
constexpr unsigned TYPED_TEXT_MAX = 60;

// Prints the prompt and reads the search text from standard input, one character
// at a time, up to the first character below 32 as a signed 8-bit number (a
// control character, the line end, a byte from 128 to 255) or the end of the
// input, which is not stored, and at most TYPED_TEXT_MAX characters. The text is
// upper-cased. text has room for TYPED_TEXT_MAX characters and the zero byte.
// Returns false, with nothing read, when the prompt could not be printed.
bool read_search_text(char *text);

// Changes a to z into A to Z; every other byte stays as it is.
void upper_case(char *text);
