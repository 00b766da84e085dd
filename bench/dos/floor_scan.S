# floor_scan.S - the floor of LINEPICK on MS-DOS: the list named in the command
# tail read in 4 KiB blocks, every byte looked at by scasb / je / loop.
#
# A zero byte is looked for, which a list does not hold, so that every byte is
# looked at and the loop runs to the end of each block. The repeated form
# (repne scasb) is faster, on a real 386 (8 clocks a byte against about 20) and
# in DOSBox (a cycle a byte against three); the floor is the plain loop.

        .code16
        .section .text.dos_start, "ax", @progbits
        .globl  _start
_start:
        cld
        call    first_argument
        movw    $0x3D00, %ax            # open for reading
        int     $0x21
        jc      failed
        movw    %ax, %bx
block:
        movw    $0x3F00, %ax            # read a block
        movw    $4096, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      failed
        testw   %ax, %ax
        jz      done
        movw    %ax, %cx
        movw    $buffer, %di
        xorb    %al, %al
look:
        scasb
        je      found
        loop    look
        jmp     block
found:
        loop    look                    # a zero byte: go on past it
        jmp     block
done:
        movw    $0x4C00, %ax
        int     $0x21
failed:
        movw    $0x4C01, %ax
        int     $0x21

# The first argument of the command tail as a zero-terminated name; DX points to it.
first_argument:
        movw    $0x81, %si              # the command tail; on into next_argument
#include "next_argument.inc"

        .section .bss
        .p2align 4
buffer: .skip   4096
