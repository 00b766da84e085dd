# floor_copy.S - the floor of TABSCAN on MS-DOS: the file named first on the
# command line read in 4 KiB blocks, every byte copied by lodsb / stosb / loop
# into a second buffer, and the copy written to the file named second.

        .code16
        .section .text.dos_start, "ax", @progbits
        .globl  _start
_start:
        cld
        movw    $0x81, %si              # the command tail
        call    next_argument
        movw    $0x3D00, %ax            # open the input for reading
        int     $0x21
        jc      failed
        movw    %ax, in_handle
        call    next_argument
        movw    $0x3C00, %ax            # create the output
        xorw    %cx, %cx
        int     $0x21
        jc      failed
        movw    %ax, out_handle
block:
        movw    $0x3F00, %ax            # read a block
        movw    in_handle, %bx
        movw    $4096, %cx
        movw    $in_buffer, %dx
        int     $0x21
        jc      failed
        testw   %ax, %ax
        jz      done
        movw    %ax, %cx
        movw    %ax, %bp
        movw    $in_buffer, %si
        movw    $out_buffer, %di
copy:
        lodsb
        stosb
        loop    copy
        movw    $0x4000, %ax            # write the copy
        movw    out_handle, %bx
        movw    %bp, %cx
        movw    $out_buffer, %dx
        int     $0x21
        jc      failed
        cmpw    %bp, %ax
        jne     failed
        jmp     block
done:
        movw    $0x3E00, %ax            # close the output
        movw    out_handle, %bx
        int     $0x21
        jc      failed
        movw    $0x4C00, %ax
        int     $0x21
failed:
        movw    $0x4C01, %ax
        int     $0x21

#include "next_argument.inc"

        .section .bss
        .p2align 4
in_handle:  .skip 2
out_handle: .skip 2
in_buffer:  .skip 4096
out_buffer: .skip 4096
