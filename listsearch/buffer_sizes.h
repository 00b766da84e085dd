// buffer_sizes.h - the size of LINEPICK's buffer: the blocks of the list.
#pragma once

#include "segment_budget.h"

#ifdef TOOLS_ONE_SEGMENT
// The DOS scan's buffer holds a block of this size and a little more
// (list_scans_dos.cpp), which is held against the share there.
constexpr unsigned LIST_BUFFER_SIZE = 4096;
static_assert(LIST_BUFFER_SIZE <= TOOL_BUFFER_SHARE, "LINEPICK's buffer fits in the segment");
#else
// Large blocks mean fewer system calls where the list is read, not mapped.
constexpr unsigned LIST_BUFFER_SIZE = 131072;
#endif
