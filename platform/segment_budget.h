// segment_budget.h - what the buffers of a DOS .COM program may take of its one 64 KiB segment.
#pragma once

// The DOS build defines TOOLS_ONE_SEGMENT (cmake/dos.cmake): code, data,
// buffers, stack and the copy of the environment share the segment. Each buffer
// is sized where it is defined, in text/ and in each tool, and held there against
// its share below; on the other systems memory is no concern.
#ifdef TOOLS_ONE_SEGMENT

// The budget, in bytes (what each program takes now is in the map file the link
// writes beside it, build/dos/bin/<NAME>.map):
//   program segment prefix                        256
//   code, constants and data           up to   12,288
//   other .bss: command line, record,  up to    3,072
//     lines, path names
//   the buffers                        up to   17,152  standard output's 4,096,
//                                                      a tool's own the rest
//   stack (STACK_MIN in dos.ld)                16,384
//   environment and program path    at least   16,384  what is left
// DOS lets an environment grow to 32 KiB; a usual one takes a few hundred bytes.
// The start-up refuses to run ("Not enough memory") when the environment does
// not fit in what is left; the linker script refuses an image that leaves no stack.
constexpr unsigned SEGMENT_BUFFER_BUDGET = 65536 - 256 - 12288 - 3072 - 16384 - 16384;

// Standard output's buffer, which every tool has (text/buffer_sizes.h).
constexpr unsigned STDOUT_BUFFER_SHARE = 4096;

// A tool's own buffers, all of them together (dirreport/, listsearch/).
constexpr unsigned TOOL_BUFFER_SHARE = SEGMENT_BUFFER_BUDGET - STDOUT_BUFFER_SHARE;

#endif
