// platform.h - the operating system interface of the tools; one implementation file per system.
#pragma once

// Standard handles, numbered as every supported system numbers them.
enum { STDIN_HANDLE = 0, STDOUT_HANDLE = 1, STDERR_HANDLE = 2 };
constexpr int NO_HANDLE = -1;

// Opens an existing file for reading in binary, letting other processes read and
// write it meanwhile (deny-none; a plain read-only open where the system has no
// sharing modes). Backslashes in path separate directories. Returns the handle,
// or NO_HANDLE on any failure.
int sys_open_read(const char *path);

// Opens a file for writing at its start, made when missing, and takes it for the
// run; an existing file is not emptied yet (sys_empty_file), so that the caller
// can first make sure it is no file it must not lose. A read-only file and
// anything but a regular file (a directory, a FIFO, a socket, a device or a device
// name such as NUL and CON) are not opened, and the open never waits. A symbolic
// link is followed, also to a missing target, which is then made. A file that
// another run has taken is not opened either: on POSIX it holds an exclusive
// lock (flock), which this open takes; on Windows it is open for writing, and
// this open lets others only read it; on DOS the file server's sharing rules
// decide. Returns the handle, or NO_HANDLE.
int sys_open_output(const char *path);

// Empties the file opened by sys_open_output, which keeps its attributes.
// Returns false on a failure.
bool sys_empty_file(int handle);

// Whether two handles are open on one file, whatever the paths they were opened
// by (links, another spelling): the same device and inode on POSIX, the same
// volume serial number and file index on Windows; never on DOS, which has no
// links.
bool sys_same_file(int a, int b);

// Creates a file for writing, or empties an existing one: sys_open_output, then
// sys_empty_file. Returns the handle, or NO_HANDLE.
int sys_create(const char *path);

// Reads up to n bytes. Returns the count, 0 at the end of the file, -1 on a failure.
int sys_read(int handle, void *buf, unsigned n);

// Writes all n bytes. Returns false when they could not all be written.
bool sys_write(int handle, const void *buf, unsigned n);

// Whether the last sys_write that failed met a pipe whose reader has gone (EPIPE;
// ERROR_NO_DATA, ERROR_BROKEN_PIPE or ERROR_PIPE_NOT_CONNECTED on Windows): the
// reader's choice, not a fault.
bool sys_reader_gone();

// Closes the handle. Returns false when the system reports a failure.
bool sys_close(int handle);

// Views of a regular file mapped into memory, for reading where the file lies.
// Offsets of views are multiples of MAP_ALIGN, a multiple of every supported
// system's granularity. A view is the file's bytes as they are when read: when
// another process shrinks the file meanwhile, a byte past its new end cannot be
// read, and touching it is a fault that sys_guarded catches, except in the page
// where the new end falls (and under Wine, at times, beyond it), where such
// bytes read as zeros: only the file's size, asked after they were read, tells
// them from the file's own. (Not on DOS.)
constexpr unsigned MAP_ALIGN = 65536;

// The size of the file open on handle when it is a regular file that can be
// mapped; 0 for anything else (a pipe, a device, an empty file).
unsigned long long sys_mappable_size(int handle);

// Maps n bytes (n > 0) of the file open on handle from offset on, which the file
// held when sys_mappable_size was asked. Returns the view, or nullptr when the
// system refuses.
const unsigned char *sys_map(int handle, unsigned long long offset, unsigned n);

// Unmaps a view made by sys_map.
void sys_unmap(const unsigned char *view, unsigned n);

// Runs work(arg) and returns true, or returns false at once when work touches a
// byte of a view that cannot be read (SIGBUS on POSIX, an in-page error on
// Windows, a read access violation under Wine when the host shrank the file):
// work is stopped there, and what it had done stays done. Any other fault ends
// the process as it would without this.
bool sys_guarded(void (*work)(void *), void *arg);

// The value of the environment variable with this name ("=" directly behind it;
// an empty value counts as set), or nullptr when it is not set.
const char *sys_getenv(const char *name);

// Whether the handle is a character device: a console, a printer, the null device.
bool sys_is_char_device(int handle);

// When the handle is a terminal the user types at (a tty on POSIX, the console on
// DOS and Windows), reads and drops the rest of the line being read there, through
// its line end: left in the terminal, it would go to the shell as a command. Lines
// typed ahead stay; a file, a pipe or another device is left as it is. after_cr:
// the last character read was a CR, with which the DOS console ends a line.
void sys_drop_typed_line(int handle, bool after_cr);

// The path of the running program's own file, or nullptr when the system does not tell.
const char *sys_program_path();

// Ends the process at once with the status (0 to 255); writes nothing out.
[[noreturn]] void sys_exit(int status);
