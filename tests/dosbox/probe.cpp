// probe.cpp - a DOS program that shows what the DOS start-up does, for the DOSBox checks.
//
// Its first argument picks the check:
//   D       divides by zero             U       executes an invalid opcode
//   P       prints its program path     E NAME  prints the variable NAME
//   V       compares the INT 0 and INT 6 vectors that the start-up found with
//           those kept in VECTORS.TXT by the first run, which writes the file
//   S FILE  puts the variables of FILE ("NAME=value" entries, each ended by a
//           zero byte) into the environment of the command shell that started
//           it, as they stand: SET upper-cases names and refuses empty values
//   R FILE  takes the variables of FILE out of the shell's environment again
//   H       closes standard input and output, lets the start-up's guard fill
//           their places, then writes "file" into HANDLES.TXT and "console" to
//           standard output, which must fail
//   F FILE  writes blocks of 512 bytes to FILE until a write fails (at most
//           1024) and prints how many were written whole
//   C       compares memcpy, memset, memchr and strlen, the repeated string
//           instructions of the platform, with plain loops for every length up
//           to 70 at four starts, and prints "kernels agree" or the first
//           difference
#include "dos.h"
#include "platform.h"
#include "stream.h"
#include "tool.h"

#include <stdint.h>

extern "C" uint32_t dos_saved_vectors[2];

namespace {

// Stores b at seg:off, as dos_far_byte reads it: only the probe writes outside
// its own segment, into the environment of the shell that started it.
inline void dos_far_store(uint16_t seg, unsigned off, uint8_t b)
{
    asm volatile("movw %w[seg], %%fs\n\tmovb %[b], %%fs:(%k[off])"
                 :
                 : [seg] "r"(seg), [off] "r"(off & 0xFFFFu), [b] "q"(b)
                 : "memory");
}

unsigned peek16(uint16_t seg, unsigned off)
{
    return dos_far_byte(seg, off) | dos_far_byte(seg, off + 1) << 8;
}

void far_move(uint16_t seg, unsigned dst, unsigned src, unsigned n)
{
    if (dst < src) {
        for (unsigned i = 0; i < n; i++)
            dos_far_store(seg, dst + i, dos_far_byte(seg, src + i));
    } else {
        while (n-- > 0)
            dos_far_store(seg, dst + n, dos_far_byte(seg, src + n));
    }
}

// An environment block: its strings end at a zero byte where the next would begin;
// DOS 3 and later put a word count of 1 and a program path behind them.
unsigned strings_end(uint16_t env)
{
    unsigned p = 0;
    while (dos_far_byte(env, p) != 0) {
        while (dos_far_byte(env, p) != 0)
            p++;
        p++;
    }
    return p;
}

unsigned block_end(uint16_t env)
{
    unsigned p = strings_end(env) + 1;
    if (peek16(env, p) != 1)
        return p;
    p += 2;
    while (dos_far_byte(env, p) != 0)
        p++;
    return p + 1;
}

// Takes out the entry that begins with name_eq ("NAME=", n bytes), if there is one.
void remove_entry(uint16_t env, const char *name_eq, unsigned n)
{
    for (unsigned p = 0; dos_far_byte(env, p) != 0;) {
        unsigned q = p;
        while (dos_far_byte(env, q) != 0)
            q++;
        bool same = q - p >= n;
        for (unsigned i = 0; same && i < n; i++)
            same = dos_far_byte(env, p + i) == static_cast<uint8_t>(name_eq[i]);
        if (same) {
            far_move(env, p, q + 1, block_end(env) - (q + 1));
            return;
        }
        p = q + 1;
    }
}

int edit_shell_environment(const char *file, bool set)
{
    static char entries[1024];
    const int in = sys_open_read(file);
    if (in == NO_HANDLE)
        return 3;
    const int got = sys_read(in, entries, sizeof entries - 1);
    sys_close(in);
    if (got < 0)
        return 3;
    // PSP word 16h: the parent's PSP, whose word 2Ch is its environment; the
    // memory control block in the paragraph before the block holds its size.
    const uint16_t shell = static_cast<uint16_t>(dos_psp_byte(0x16) | dos_psp_byte(0x17) << 8);
    const uint16_t env = static_cast<uint16_t>(peek16(shell, 0x2C));
    const unsigned room = peek16(static_cast<uint16_t>(env - 1), 3) * 16;
    for (int p = 0; p < got;) {
        const char *entry = entries + p;
        unsigned n = 0;
        while (p + static_cast<int>(n) < got && entry[n] != 0)
            n++;
        p += static_cast<int>(n) + 1;
        unsigned name_eq = 0;
        while (name_eq < n && entry[name_eq] != '=')
            name_eq++;
        if (name_eq == n)
            continue;
        remove_entry(env, entry, name_eq + 1);
        if (!set)
            continue;
        const unsigned at = strings_end(env), end = block_end(env);
        if (end + n + 1 > room) {
            out_printf("no room for %s\n", entry);
            return 4;
        }
        far_move(env, at + n + 1, at, end - at);
        for (unsigned i = 0; i < n; i++)
            dos_far_store(env, at + i, static_cast<uint8_t>(entry[i]));
        dos_far_store(env, at + n, 0);
    }
    return 0;
}

int fill_file(const char *path)
{
    static char block[512];
    const int out = sys_create(path);
    if (out == NO_HANDLE)
        return 3;
    unsigned n = 0;
    while (n < 1024 && sys_write(out, block, sizeof block))
        n++;
    sys_close(out);
    out_printf("%u blocks written\n", n);
    return 0;
}

int closed_handles()
{
    sys_close(STDIN_HANDLE);
    sys_close(STDOUT_HANDLE);
    dos_keep_standard_handles();
    const int out = sys_create("HANDLES.TXT");
    if (out == NO_HANDLE || !sys_write(out, "file", 4) || !sys_close(out))
        return 3;
    out_printf("console\n");
    return 0;
}

int compare_vectors()
{
    const void *now = dos_saved_vectors;
    const unsigned n = sizeof dos_saved_vectors;
    unsigned char kept[n + 1];
    const int in = sys_open_read("VECTORS.TXT");
    if (in == NO_HANDLE) {
        const int out = sys_create("VECTORS.TXT");
        if (out == NO_HANDLE || !sys_write(out, now, n) || !sys_close(out))
            return 3;
        out_printf("recorded\n");
        return 0;
    }
    const int got = sys_read(in, kept, sizeof kept);
    sys_close(in);
    bool same = got == static_cast<int>(n);
    for (unsigned i = 0; same && i < n; i++)
        same = kept[i] == static_cast<const unsigned char *>(now)[i];
    out_printf(same ? "same\n" : "changed\n");
    return 0;
}

// The bytes of a and b from 0 to n differ.
bool differ(const unsigned char *a, const unsigned char *b, unsigned n)
{
    for (unsigned i = 0; i < n; i++)
        if (a[i] != b[i])
            return true;
    return false;
}

unsigned char kernel_src[96], kernel_dst[96], kernel_want[96];

// The case of the first difference, or nullptr.
const char *kernel_difference(unsigned at, unsigned n)
{
    const unsigned size = sizeof kernel_dst;
    unsigned char *dst = kernel_dst;
    unsigned char *want = kernel_want;
    for (unsigned i = 0; i < size; i++)
        dst[i] = want[i] = 0xEE;
    for (unsigned i = 0; i < n; i++)
        want[at + i] = kernel_src[i];
    if (__builtin_memcpy(dst + at, kernel_src, n) != dst + at || differ(dst, want, size))
        return "memcpy";
    for (unsigned i = 0; i < n; i++)
        want[at + i] = 'x';
    if (__builtin_memset(dst + at, 'x', n) != dst + at || differ(dst, want, size))
        return "memset";
    // A byte 1 at each place in turn, and one just behind the n bytes; the byte is
    // asked for as 0x101, of which memchr takes the low 8 bits.
    for (unsigned i = 0; i < size; i++)
        dst[i] = kernel_src[i];
    dst[at + n] = 1;
    if (__builtin_memchr(dst + at, 0x101, n) != nullptr)
        return "memchr (absent)";
    for (unsigned m = 0; m < n; m++) {
        dst[at + m] = 1;
        if (__builtin_memchr(dst + at, 0x101, n) != dst + at + m)
            return "memchr";
        dst[at + m] = kernel_src[at + m];
    }
    dst[at + n] = 0;
    if (__builtin_strlen(reinterpret_cast<const char *>(dst + at)) != n)
        return "strlen";
    return nullptr;
}

int check_kernels()
{
    for (unsigned i = 0; i < sizeof kernel_src; i++)
        kernel_src[i] = static_cast<unsigned char>('A' + i % 26);
    for (unsigned at = 0; at < 4; at++)
        for (unsigned n = 0; n <= 70; n++) {
            const char *what = kernel_difference(at, n);
            if (what != nullptr) {
                out_printf("%s differs: start %u, length %u\n", what, at, n);
                return 1;
            }
        }
    out_printf("kernels agree\n");
    return 0;
}

} // namespace

int tool_stdout_failed(int status)
{
    err_printf("probe: cannot write standard output\n");
    return status == 0 ? 1 : status;
}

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
    case 'H':
        return closed_handles();
    case 'F':
        return argc < 3 ? 1 : fill_file(argv[2]);
    case 'C':
        return check_kernels();
    case 'S':
    case 'R':
        return argc < 3 ? 1 : edit_shell_environment(argv[2], argv[1][0] == 'S');
    }
    return 1;
}
