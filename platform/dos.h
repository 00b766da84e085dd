// dos.h - what the DOS start-up (and the DOS probe) needs from the DOS platform implementation.
#pragma once

#include <stdint.h>

// Fills the place of a standard handle that is closed with a handle that reads
// nothing or cannot be written, so that no file opened later takes its number.
void dos_keep_standard_handles();

// Reads the DOS version and copies the environment, with the program path DOS 3
// and later put behind it, into the program's own segment, where the tools'
// near pointers can reach it; then keeps the standard handles taken (above).
// Ends the run when the segment has no room for the environment.
void dos_start_up();

// Byte off of the program segment prefix.
unsigned char dos_psp_byte(unsigned off);

// The byte at seg:off, off taken modulo 64 KiB. FS is the one segment register
// compiled code never uses.
inline uint8_t dos_far_byte(uint16_t seg, unsigned off)
{
    uint8_t b;
    asm volatile("movw %w[seg], %%fs\n\tmovb %%fs:(%k[off]), %[b]"
                 : [b] "=q"(b)
                 : [seg] "r"(seg), [off] "r"(off & 0xFFFFu));
    return b;
}

// Defined in dos_start.S.
extern "C" [[noreturn]] void dos_exit(int status);
extern "C" [[noreturn]] void dos_no_memory();
