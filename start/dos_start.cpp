// dos_start.cpp - start of a DOS program: splits the command tail and runs the tool.
#include "cmdline.h"
#include "dos.h"
#include "end_run.h"
#include "platform.h"
#include "stream.h"
#include "tool.h"

namespace {

// The tail holds at most 127 characters, so at most 64 arguments.
constexpr int MAX_ARGS = 64;
char tail[128];
char arg_text[sizeof tail];
char *argv[1 + MAX_ARGS + 1];

} // namespace

extern "C" [[noreturn]] void dos_main()
{
    dos_start_up();

    // PSP byte 80h: the length of the tail at 81h, which DOS ends with a CR.
    unsigned len = dos_psp_byte(0x80);
    if (len > sizeof tail - 1)
        len = sizeof tail - 1;
    for (unsigned i = 0; i < len; ++i)
        tail[i] = static_cast<char>(dos_psp_byte(0x81 + i));
    tail[len] = 0;

    const char *path = sys_program_path();
    argv[0] = const_cast<char *>(path != nullptr ? path : "");
    int count = split_command_line(tail, arg_text, sizeof arg_text, argv + 1, MAX_ARGS);
    if (count < 0)
        count = 0;
    argv[1 + count] = nullptr;

    stream_start();
    end_run(tool_main(1 + count, argv));
}
