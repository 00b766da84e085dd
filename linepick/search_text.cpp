// search_text.cpp - the search text: typed at the prompt, and upper-cased for the scan.
#include "search_text.h"

#include "platform.h"
#include "stream.h"

void read_search_text(char *text)
{
    out_printf("Type text to search for -> ");
    // One byte of buffer, so that nothing beyond the characters taken is read.
    unsigned char buf[1];
    Stream in;
    stream_attach(&in, STDIN_HANDLE, false, buf, sizeof buf);
    unsigned n = 0;
    while (n < TYPED_TEXT_MAX) {
        int c = stream_getc(&in);
        if (c < 0 || static_cast<signed char>(c) < 32)
            break;
        text[n++] = static_cast<char>(c);
    }
    text[n] = 0;
    upper_case(text);
}

void upper_case(char *text)
{
    for (; *text != 0; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
}
