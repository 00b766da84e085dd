// host_buffers.h - buffer sizes on POSIX and Windows, where memory is no concern.
#pragma once

// Large buffers mean fewer system calls; 128 KiB takes most files in a few reads.
constexpr unsigned STDOUT_BUFFER_SIZE = 131072;      // standard output, when not a device
constexpr unsigned OUTPUT_FILE_BUFFER_SIZE = 131072; // each of TABSCAN's two output files
constexpr unsigned NETDIR_BLOCK_SIZE = 131072;       // TABSCAN's blocks of NETDIR.TAB
constexpr unsigned LIST_BUFFER_SIZE = 131072;        // LINEPICK's blocks of the list

// TABSCAN's path of NETDIR.TAB, its zero byte included: as long as the system
// opens paths, PATH_MAX on POSIX, the long form's 32,767 characters on Windows.
#ifdef _WIN32
constexpr unsigned NETDIR_PATH_SIZE = 32768;
#else
constexpr unsigned NETDIR_PATH_SIZE = 4096;
#endif
