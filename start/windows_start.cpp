// windows_start.cpp - the programs' entry point on Windows: the command line split, the tool run.
#include "cmdline.h"
#include "end_run.h"
#include "platform.h"
#include "stream.h"
#include "tool.h"
#include "windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Sized for the longest command line Windows passes (32767 characters), each
// character taking up to three bytes in the code page (UTF-8), and for at
// least two bytes per argument.
char line[32767 * 3 + 1];
char program_name[sizeof line];
char arg_text[sizeof line];
char *args[sizeof line / 2 + 2];

// Skips the program name as Windows itself does: a quoted name runs to the
// next quote, an unquoted one to the first blank or tab.
const char *skip_program_name(const char *p)
{
    if (*p == '"') {
        ++p;
        while (*p != 0 && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        while (*p != 0 && *p != ' ' && *p != '\t')
            ++p;
    }
    return p;
}

} // namespace

// The linker lists the global constructors between a -1 and a 0 entry.
extern "C" void (*__CTOR_LIST__[])();

// The entry point; there is no C runtime to call it main. The command line,
// the environment and file names are taken in the OEM code page, the DOS code
// page in which batch files, list files and the console are written.
extern "C" void windows_start()
{
    unsigned constructors = 0;
    while (__CTOR_LIST__[constructors + 1] != nullptr)
        ++constructors;
    for (; constructors > 0; --constructors) // in the order the C runtime runs them
        __CTOR_LIST__[constructors]();
    SetFileApisToOEM();
    stream_start();
    if (to_dos_code_page(GetCommandLineW(), -1, line, sizeof line) == 0)
        line[0] = 0;
    const char *tail = skip_program_name(line);
    char *name = program_name;
    for (const char *p = line; p < tail; ++p) {
        if (*p != '"')
            *name++ = *p;
    }
    *name = 0;
    args[0] = program_name;
    int count = split_command_line(tail, arg_text, sizeof arg_text, args + 1,
                                   static_cast<int>(sizeof args / sizeof args[0]) - 2);
    if (count < 0) // not with these sizes
        count = 0;
    args[count + 1] = nullptr;
    end_run(tool_main(count + 1, args));
}
