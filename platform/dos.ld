/* dos.ld - layout of a .COM program: one 64 KiB segment, PSP below 0x100, stack at its top. */
ENTRY(_start)

/* Room the stack needs below the top of the segment (the deepest call chain takes
   under 5 KiB, interrupt handlers of the system a few hundred bytes more); the
   start-up also checks it against the memory DOS actually gave. */
STACK_MIN = 0x4000;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.dos_start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    __stack_min = __bss_end + STACK_MIN;
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*)
    }
}

ASSERT(__stack_min <= 0xFFFC, "program too large for a .COM: code, data, .bss and stack pass 64 KiB")
