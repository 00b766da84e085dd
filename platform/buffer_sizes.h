// buffer_sizes.h - the sizes of the tools' file and standard output buffers, set per platform.
#pragma once

// The build names the header of the platform it is for (TOOLS_BUFFER_SIZES):
// dos_buffers.h for the one 64 KiB segment of a .COM program, host_buffers.h
// for the systems with memory to spare. Each defines STDOUT_BUFFER_SIZE,
// OUTPUT_FILE_BUFFER_SIZE, NETDIR_BLOCK_SIZE, LIST_BUFFER_SIZE and the path size
// NETDIR_PATH_SIZE.
#ifndef TOOLS_BUFFER_SIZES
#error "TOOLS_BUFFER_SIZES names the platform's buffer header; cmake/<platform>.cmake sets it"
#endif
#include TOOLS_BUFFER_SIZES
