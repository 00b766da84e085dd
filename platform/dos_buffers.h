// dos_buffers.h - buffer sizes in the one 64 KiB segment of a DOS .COM program.
#pragma once

constexpr unsigned STDOUT_BUFFER_SIZE = 4096;      // standard output, when not a device
constexpr unsigned OUTPUT_FILE_BUFFER_SIZE = 2048; // each of TABSCAN's two output files
constexpr unsigned NETDIR_BLOCK_SIZE = 4096;       // TABSCAN's blocks of NETDIR.TAB
constexpr unsigned LIST_BUFFER_SIZE = 4096;        // LINEPICK's blocks of the list

// TABSCAN's path of NETDIR.TAB and its zero byte: 127 characters, as DOS holds it.
constexpr unsigned NETDIR_PATH_SIZE = 128;

// Code, data, stack and the copy of the environment share the segment with the
// buffers. The budget, in bytes (what each program takes now is in the map file
// the link writes beside it, build/dos/bin/<NAME>.map):
//   program segment prefix                        256
//   code, constants and data           up to   12,288
//   other .bss: command line, record,  up to    3,072
//     lines, path names
//   the buffers above                  up to   17,152  TABSCAN 12,288, LINEPICK 8,449
//   stack (STACK_MIN in dos.ld)                16,384
//   environment and program path    at least   16,384  what is left
// DOS lets an environment grow to 32 KiB; a usual one takes a few hundred bytes.
// The start-up refuses to run ("Not enough memory") when the environment does
// not fit in what is left; the linker script refuses an image that leaves no stack.
constexpr unsigned DOS_BUFFER_BUDGET = 65536 - 256 - 12288 - 3072 - 16384 - 16384;
static_assert(STDOUT_BUFFER_SIZE + 2 * OUTPUT_FILE_BUFFER_SIZE + NETDIR_BLOCK_SIZE <=
                  DOS_BUFFER_BUDGET,
              "TABSCAN's buffers fit in the segment");
static_assert(STDOUT_BUFFER_SIZE + LIST_BUFFER_SIZE <= DOS_BUFFER_BUDGET,
              "LINEPICK's buffers fit in the segment");
