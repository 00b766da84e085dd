// buffer_sizes.h - the sizes of TABSCAN's buffers: the output files, the blocks of NETDIR.TAB, its path.
#pragma once

#include "segment_budget.h"

#ifdef TOOLS_ONE_SEGMENT
constexpr unsigned OUTPUT_FILE_BUFFER_SIZE = 2048; // each of the two output files
constexpr unsigned NETDIR_BLOCK_SIZE = 4096;       // the blocks of NETDIR.TAB
static_assert(2 * OUTPUT_FILE_BUFFER_SIZE + NETDIR_BLOCK_SIZE <= TOOL_BUFFER_SHARE,
              "TABSCAN's buffers fit in the segment");
#else
// Large buffers mean fewer system calls; 128 KiB takes most files in a few reads.
constexpr unsigned OUTPUT_FILE_BUFFER_SIZE = 131072;
constexpr unsigned NETDIR_BLOCK_SIZE = 131072;
#endif

// The path of NETDIR.TAB, its zero byte included: as long as the system opens
// paths. DOS holds 127 characters, POSIX PATH_MAX, Windows the long form's 32,767.
#if defined(TOOLS_ONE_SEGMENT)
constexpr unsigned NETDIR_PATH_SIZE = 128;
#elif defined(_WIN32)
constexpr unsigned NETDIR_PATH_SIZE = 32768;
#else
constexpr unsigned NETDIR_PATH_SIZE = 4096;
#endif
