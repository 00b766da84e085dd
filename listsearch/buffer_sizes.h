// buffer_sizes.h - the size of LINEPICK's buffer: the blocks of the list.
#pragma once

#include "segment_budget.h"

#ifdef TOOLS_ONE_SEGMENT
constexpr unsigned LIST_BUFFER_SIZE = 4096;
static_assert(LIST_BUFFER_SIZE <= TOOL_BUFFER_SHARE, "LINEPICK's buffer fits in the segment");
#else
// Large blocks mean fewer system calls where the list is read, not mapped.
constexpr unsigned LIST_BUFFER_SIZE = 131072;
#endif
