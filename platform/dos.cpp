// dos.cpp - the platform interface on MS-DOS 2.0 and later, through INT 21h.
#include "dos.h"
#include "environment.h"
#include "platform.h"

#include <stdint.h>

// From dos.ld and dos_start.S.
extern "C" char __bss_end[], __stack_min[];
extern "C" uint32_t dos_stack_top;

namespace {

// A .COM program has CS = DS = ES = SS = its PSP, so a near pointer's low 16
// bits are its offset in every segment register that DOS takes with it.
uint16_t offset_of(const void *p)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

struct Regs {
    uint16_t ax, bx, cx, dx;
};

// Calls INT 21h with DS:DX, where the call takes a pointer, in this segment.
// Returns false when DOS reports a failure (carry set); ax then holds its code.
bool int21(Regs &r)
{
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(failed)
                 :
                 : "memory", "esi", "edi");
    return !failed;
}

unsigned dos_major_version;
// The environment strings, each "NAME=value" and a zero byte, then one more
// zero byte; null until dos_start_up has run.
const char *environment;
const char *program_path;

enum : uint16_t { ERROR_FILE_NOT_FOUND = 2 };

} // namespace

unsigned char dos_psp_byte(unsigned off)
{
    return *reinterpret_cast<const volatile unsigned char *>(static_cast<uintptr_t>(off));
}

void dos_keep_standard_handles()
{
    // A parent may start the program with a standard handle closed; DOS would give
    // that number to the next file opened, and console output would go into that
    // file. The place is filled instead: standard input with NUL, where reading
    // gives nothing, standard output and error with the program's own file opened
    // for reading, where writing fails as on a closed handle (NUL on DOS 2, which
    // names no program file). An open takes the lowest free handle, which is h.
    for (uint16_t h = STDIN_HANDLE; h <= STDERR_HANDLE; h++) {
        Regs r{0x4400, h, 0, 0};
        if (!int21(r))
            sys_open_read(h == STDIN_HANDLE || program_path == nullptr ? "NUL" : program_path);
    }
}

void dos_start_up()
{
    Regs r{0x3000, 0, 0, 0};
    int21(r);
    dos_major_version = r.ax & 0xFFu; // DOS 1 would report 0; these programs need 2 or later

    const uint16_t env_seg = static_cast<uint16_t>(dos_psp_byte(0x2C) | dos_psp_byte(0x2D) << 8);
    // The strings end at a zero byte where the next string would begin. DOS 3 and
    // later put a word count (1) and the program's full path behind them.
    unsigned end = 0;
    while (end < 0xFFF0u && dos_far_byte(env_seg, end) != 0) {
        while (end < 0xFFF0u && dos_far_byte(env_seg, end) != 0)
            ++end;
        ++end;
    }
    unsigned path = 0, size = end + 1;
    if (dos_major_version >= 3 && end < 0xFFF0u &&
        (dos_far_byte(env_seg, end + 1) | dos_far_byte(env_seg, end + 2) << 8) != 0) {
        path = end + 3;
        unsigned p = path;
        while (p < 0xFFF0u && dos_far_byte(env_seg, p) != 0)
            ++p;
        size = p + 1;
    }

    // The copy lies between .bss and the stack, whose room the linker keeps free.
    if (size > dos_stack_top - offset_of(__stack_min))
        dos_no_memory();
    char *copy = __bss_end;
    for (unsigned i = 0; i < size; ++i)
        copy[i] = static_cast<char>(dos_far_byte(env_seg, i));
    copy[end] = 0;
    copy[size - 1] = 0;
    environment = copy;
    if (path != 0 && copy[path] != 0)
        program_path = copy + path;
    dos_keep_standard_handles();
}

int sys_open_read(const char *path)
{
    // Access byte 40h: read-only, deny-none; sharing modes exist from DOS 3 on.
    Regs r{static_cast<uint16_t>(dos_major_version >= 3 ? 0x3D40 : 0x3D00), 0, 0, offset_of(path)};
    return int21(r) ? r.ax : NO_HANDLE;
}

int sys_open_output(const char *path)
{
    // An existing file is opened rather than made anew, so that it keeps its
    // attributes; a read-only file refuses the open for writing. The file
    // server's sharing rules refuse a file another station has open for writing.
    Regs r{0x3D01, 0, 0, offset_of(path)};
    if (!int21(r)) {
        if (r.ax != ERROR_FILE_NOT_FOUND)
            return NO_HANDLE;
        r = Regs{0x3C00, 0, 0, offset_of(path)};
        if (!int21(r))
            return NO_HANDLE;
    }
    const int handle = r.ax;
    // A device name (NUL, CON, PRN, ..., with any extension and in any directory)
    // opens the device, which is no file to write.
    if (sys_is_char_device(handle)) {
        sys_close(handle);
        return NO_HANDLE;
    }
    return handle;
}

bool sys_empty_file(int handle)
{
    // The file is still at its start, where a write of 0 bytes cuts it.
    Regs r{0x4000, static_cast<uint16_t>(handle), 0, 0};
    return int21(r);
}

bool sys_same_file(int, int)
{
    return false;
}

int sys_read(int handle, void *buf, unsigned n)
{
    Regs r{0x3F00, static_cast<uint16_t>(handle), static_cast<uint16_t>(n > 0xFFF0u ? 0xFFF0u : n),
           offset_of(buf)};
    return int21(r) ? r.ax : -1;
}

bool sys_write(int handle, const void *buf, unsigned n)
{
    // Never a count of 0: DOS takes that as "cut the file at the position".
    const char *p = static_cast<const char *>(buf);
    while (n > 0) {
        const uint16_t piece = static_cast<uint16_t>(n > 0xFFF0u ? 0xFFF0u : n);
        Regs r{0x4000, static_cast<uint16_t>(handle), piece, offset_of(p)};
        if (!int21(r) || r.ax != piece) // a short count: the disk is full
            return false;
        p += piece;
        n -= piece;
    }
    return true;
}

// DOS pipes are files that the shell writes in full before the reader starts.
bool sys_reader_gone()
{
    return false;
}

bool sys_close(int handle)
{
    Regs r{0x3E00, static_cast<uint16_t>(handle), 0, 0};
    return int21(r);
}

const char *sys_getenv(const char *name)
{
    return find_variable(environment, name, false); // set by dos_start_up before tool_main
}

bool sys_is_char_device(int handle)
{
    Regs r{0x4400, static_cast<uint16_t>(handle), 0, 0};
    return int21(r) && (r.dx & 0x80u) != 0;
}

void sys_drop_typed_line(int handle, bool after_cr)
{
    // The console (bit 0: its input) ends a typed line with CR; DOSBox adds the LF
    // only when the read has room for it, so a CR read alone ends the line. The
    // rest would stay in DOS's buffer, and the shell would read it as its next
    // command (seen in DOSBox).
    Regs r{0x4400, static_cast<uint16_t>(handle), 0, 0};
    if (after_cr || !int21(r) || (r.dx & 0x81u) != 0x81u)
        return;
    char c = 0;
    while (c != '\r' && c != '\n' && sys_read(handle, &c, 1) == 1) {
    }
}

const char *sys_program_path()
{
    return program_path;
}

void sys_exit(int status)
{
    dos_exit(status & 0xFF);
}
