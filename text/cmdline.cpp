// cmdline.cpp - splits a command line handed over as one text into arguments, by the DOS rules.
#include "cmdline.h"

namespace {

bool ends_line(char c)
{
    return c == 0 || c == '\r';
}

bool separates(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

int split_command_line(const char *line, char *buf, unsigned buf_size, char **argv, int max_args)
{
    const char *p = line;
    unsigned out = 0;
    int count = 0;
    for (;;) {
        while (separates(*p))
            p++;
        // Tested after the blanks are skipped, so blanks at the end start no argument, and before
        // max_args, so a blank line gives 0 even with no room in argv.
        if (ends_line(*p))
            return count;
        if (count >= max_args)
            return -1;
        argv[count++] = buf + out;
        bool quoting = false;
        while (!ends_line(*p) && (quoting || !separates(*p))) {
            if (*p == '"') {
                quoting = !quoting;
                p++;
                continue;
            }
            unsigned backslashes = 0;
            while (p[backslashes] == '\\')
                backslashes++;
            // Backslashes halve only in front of a quote; an odd one makes the quote literal.
            bool before_quote = backslashes > 0 && p[backslashes] == '"';
            // Three backslashes and a quote give one backslash and a literal quote. Four give two,
            // and the quote is left for the next pass, which switches quoting.
            unsigned copies = before_quote ? backslashes / 2 : backslashes;
            bool literal_quote = before_quote && backslashes % 2 == 1;
            unsigned needed = copies + (literal_quote ? 1 : 0) + (backslashes == 0 ? 1 : 0);
            // The extra byte is kept for the closing zero. As out never passes buf_size, the
            // subtraction cannot wrap.
            if (buf_size - out < needed + 1)
                return -1;
            for (unsigned i = 0; i < copies; i++)
                buf[out++] = '\\';
            if (backslashes == 0) {
                buf[out++] = *p++;
                continue;
            }
            p += backslashes;
            if (literal_quote) {
                buf[out++] = '"';
                p++;
            }
        }
        // Needed for an argument such as "", whose quotes write nothing and so never met the check
        // above.
        if (buf_size - out < 1)
            return -1;
        buf[out++] = 0;
    }
}
