// buffer_sizes.h - the size of standard output's buffer, which every tool has.
#pragma once

#include "segment_budget.h"

// The buffer holds what is printed when standard output is not a device.
#ifdef TOOLS_ONE_SEGMENT
constexpr unsigned STDOUT_BUFFER_SIZE = 4096;
static_assert(STDOUT_BUFFER_SIZE <= STDOUT_BUFFER_SHARE, "standard output's buffer fits its share");
#else
// Large buffers mean fewer system calls.
constexpr unsigned STDOUT_BUFFER_SIZE = 131072;
#endif
