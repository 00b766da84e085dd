// probe.cpp - a DOS program that shows what the DOS start-up does, for the DOSBox checks.
//
// Its first argument picks the check:
//   D       divides by zero             U       executes an invalid opcode
//   P       prints its program path     E NAME  prints the variable NAME
//   V       compares the INT 0 and INT 6 vectors that the start-up found with
//           those kept in VECTORS.TXT by the first run, which writes the file
#include "format.h"
#include "platform.h"
#include "stream.h"

#include <stdint.h>

extern "C" uint32_t dos_saved_vectors[2];

const char stdout_error_message[] = "probe: cannot write standard output\n";

namespace {

int compare_vectors()
{
    char now[32];
    const unsigned n = format_buf(now, sizeof now, "%u %u\n", static_cast<unsigned>(dos_saved_vectors[0]),
                                  static_cast<unsigned>(dos_saved_vectors[1]));
    char kept[sizeof now] = {};
    const int in = sys_open_read("VECTORS.TXT");
    if (in == NO_HANDLE) {
        const int out = sys_create("VECTORS.TXT");
        if (out == NO_HANDLE || !sys_write(out, now, n) || !sys_close(out))
            return 3;
        out_printf("recorded\n");
        return 0;
    }
    const int got = sys_read(in, kept, sizeof kept - 1);
    sys_close(in);
    bool same = got == static_cast<int>(n);
    for (unsigned i = 0; same && i < n; i++)
        same = kept[i] == now[i];
    out_printf(same ? "same\n" : "changed\n");
    return 0;
}

}  // namespace

int tool_main(int argc, char **argv)
{
    if (argc < 2)
        return 1;
    const char *value;
    switch (argv[1][0]) {
    case 'D':
        asm volatile("xorw %%cx, %%cx\n\tdivw %%cx" ::: "eax", "ecx", "edx");
        return 1;
    case 'U':
        asm volatile("ud2");
        return 1;
    case 'P':
        value = sys_program_path();
        out_printf("%s\n", value != nullptr ? value : "(none)");
        return 0;
    case 'E':
        if (argc < 3)
            return 1;
        value = sys_getenv(argv[2]);
        if (value != nullptr)
            out_printf("[%s]\n", value);
        else
            out_printf("unset\n");
        return 0;
    case 'V':
        return compare_vectors();
    }
    return 1;
}
