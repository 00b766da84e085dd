// search_text.cpp - the search text: typed at the prompt, and upper-cased for the scan.
#include "search_text.h"

#include "platform.h"
#include "stream.h"

bool read_search_text(char *text)
{
    if (!out_printf("Type text to search for -> "))
        return false;
    // One byte of buffer, so that nothing beyond the characters taken is read.
    unsigned char buf[1];
    Stream in;
    stream_attach(&in, STDIN_HANDLE, false, buf, sizeof buf);
    unsigned n = 0;
    int c = 0;
    while (n < TYPED_TEXT_MAX) {
        c = stream_getc(&in);
        if (c < 0 || static_cast<signed char>(c) < 32)
            break;
        text[n++] = static_cast<char>(c);
    }
    text[n] = 0;
    // Typed at a terminal, the rest of the line after the character that stopped
    // the text would go to the shell as a command: it is dropped. Not after the
    // line end or the end of the input; a Ctrl-Z ends the text stream, but the
    // rest of its line is there all the same.
    if ((c >= 0 && c != '\n') || (c < 0 && stream_ended_by_ctrl_z(&in)))
        sys_drop_typed_line(STDIN_HANDLE, c == '\r');
    upper_case(text);
    return true;
}

void upper_case(char *text)
{
    for (; *text != 0; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
}
