# dos_start.S - entry of a .COM program: stack, .bss, fault vectors, constructors, then dos_main.
#
# Compiled -m16 code returns with retl and takes 32-bit stack arguments, and it
# addresses the stack through all of ESP, so the high half of ESP must be zero.

        .code16
        .section .text.dos_start, "ax", @progbits
        .globl  _start
_start:
        # Only 8086 instructions until the processor is known to be an 80386: FLAGS
        # bits 12-15 cannot be cleared on an 8086 or 80186, nor set on an 80286.
        pushfw
        popw    %ax
        movw    %ax, %cx
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      1f                      # short jumps: the near Jcc is an 80386 instruction
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        testw   $0xF000, %ax
        jnz     2f
1:      movw    $no_386_text, %dx
        movw    $texts_end - no_386_text, %cx
        jmp     cannot_run

2:      cli
        movw    %cs, %ax
        movw    %ax, %ss
        movzwl  %sp, %esp               # DOS sets SP to the top of the memory it gave
        andl    $0xFFFC, %esp
        sti
        cld
        movl    %esp, dos_stack_top
        cmpl    $__stack_min, %esp
        jb      dos_no_memory

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        # A divide error or an invalid opcode would otherwise hang DOSBox and many
        # real systems; a break ends the run without passing through dos_exit.
        movw    $0x3500, %ax
        int     $0x21
        movw    %bx, old_int0
        movw    %es, old_int0 + 2
        movw    $0x3506, %ax
        int     $0x21
        movw    %bx, old_int6
        movw    %es, old_int6 + 2
        movw    $0x3523, %ax
        int     $0x21
        movw    %bx, old_int23
        movw    %es, old_int23 + 2
        pushw   %ds
        popw    %es                     # compiled string code assumes ES = DS
        movw    $0x2500, %ax
        movw    $on_divide_error, %dx
        int     $0x21
        movw    $0x2506, %ax
        movw    $on_invalid_opcode, %dx
        int     $0x21
        movw    $0x2523, %ax
        movw    $on_break, %dx
        int     $0x21
        movb    $1, vectors_hooked

        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)                  # keeps ESI, as every cdecl function does
        addw    $4, %si
        jmp     1b
2:      calll   dos_main                # ends the run itself
        movb    $0, %bl
        jmp     exit_with_bl

# void dos_exit(int status): puts the vectors back and ends the process.
        .globl  dos_exit
dos_exit:
        movb    4(%esp), %bl
exit_with_bl:
        call    restore_vectors
        movb    %bl, %al
        movb    $0x4C, %ah
        int     $0x21

# void dos_no_memory(): the segment holds no room for the stack or the environment.
# Ends the run with status 255, as a processor older than the 80386 does.
        .globl  dos_no_memory
dos_no_memory:
        movw    $no_memory_text, %dx
        movw    $no_386_text - no_memory_text, %cx
cannot_run:                             # 8086 instructions only; the text goes to standard error
        movw    %cs, %ax
        movw    %ax, %ds
        movw    $2, %bx
        movb    $0x40, %ah
        int     $0x21
        movb    $255, %bl
        jmp     exit_with_bl

on_divide_error:
        movb    $240, %bl
        jmp     fault_exit
on_invalid_opcode:
        movb    $246, %bl
fault_exit:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    dos_stack_top, %esp
        sti
        cld
        jmp     exit_with_bl

# The system's break handling stays in force; it only must not leave the fault
# vectors pointing into this program once it has ended the run.
on_break:
        call    restore_vectors
        ljmp    *%cs:old_int23

# Writes the saved INT 0 and INT 6 vectors straight into the vector table, which
# is also allowed where INT 21h may not be called. Keeps every register and the flags.
restore_vectors:
        pushfw
        cmpb    $0, %cs:vectors_hooked
        je      4f
        pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        movw    %cs:old_int0, %ax
        movw    %ax, 0x00
        movw    %cs:old_int0 + 2, %ax
        movw    %ax, 0x02
        movw    %cs:old_int6, %ax
        movw    %ax, 0x18
        movw    %cs:old_int6 + 2, %ax
        movw    %ax, 0x1A
        popw    %ds
        popw    %ax
4:      popfw
        ret

        .section .rodata.dos_start, "a", @progbits
no_memory_text:
        .ascii  "Not enough memory\r\n"
no_386_text:
        .ascii  "This program needs an 80386 or later\r\n"
texts_end:

        .section .data.dos_start, "aw", @progbits
        .balign 4
        .globl  dos_stack_top
dos_stack_top:
        .long   0
        .globl  dos_saved_vectors       # INT 0 and INT 6 as found at start, for tests
dos_saved_vectors:
old_int0:
        .long   0
old_int6:
        .long   0
old_int23:
        .long   0
vectors_hooked:
        .byte   0
