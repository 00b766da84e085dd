// stream.h - buffered DOS text streams over the platform's handles, and the end of the run.
#pragma once
#include "format.h"

// Reading drops a CR directly before an LF (also across two fills of the buffer),
// keeps any other CR, and ends at the first Ctrl-Z. Writing turns each LF into
// CR LF and adds nothing at the end. The buffer belongs to the caller.
struct Stream {
    int handle;
    unsigned char *buf;
    unsigned size;     // room in buf
    unsigned pos, len; // reading: next byte, end of data; writing: pos unused, len held
    bool writing;
    bool flush_each_call; // standard output on a character device
    bool cr_held;         // reading: a CR ended the last fill, its LF may follow
    bool ended;           // reading: end of file or Ctrl-Z seen
    bool ctrl_z;          // reading: the end seen is a Ctrl-Z
    bool failed;          // a read or write failed
    bool reader_gone;     // writing: the failure met a pipe whose reader has gone
};

// Standard output, set up by the platform's start-up before tool_main.
extern Stream std_out;

// Sets up standard output on its handle; called once by the start-up.
void stream_start();

// The one line (LF-terminated) written to standard error when standard output
// cannot be written, before the run ends with status 1. Each tool sets its own
// first thing in tool_main; until then the line is empty.
extern const char *stdout_error_message;

// Opens a text stream for reading on an existing file; buf holds at least 2 bytes.
// Returns false when the file cannot be opened.
bool stream_open(Stream *s, const char *path, unsigned char *buf, unsigned size);

// Creates (or empties) a file and opens a text stream for writing on it. Returns
// false when the file cannot be created. The stream is written out at the end of
// the run if it is still open then, so s and buf must stay in place until it is
// closed or the run ends.
bool stream_create(Stream *s, const char *path, unsigned char *buf, unsigned size);

// Opens a text stream on a handle that is already open (standard input).
void stream_attach(Stream *s, int handle, bool writing, unsigned char *buf, unsigned size);

// The next character (0 to 255), or -1 at the end of the stream or on a read
// failure, which sets failed.
int stream_getc(Stream *s);

// Reads at most size - 1 characters, up to and including the first LF, into dst
// and puts a zero byte behind them. Returns the count read, 0 at the end of the
// stream or on a read failure (failed tells which).
unsigned stream_gets(Stream *s, char *dst, unsigned size);

// Writes n bytes of text. Returns false when the stream has failed.
bool stream_write(Stream *s, const char *text, unsigned n);

// Writes n bytes as they stand, without turning LF into CR LF. Returns false when
// the stream has failed.
bool stream_write_raw(Stream *s, const void *bytes, unsigned n);

// Room for n bytes at the end of a writing stream's buffer, for a caller that puts
// its text there instead of copying it in; nullptr when the buffer has less room
// left or the stream has failed. The caller then writes through stream_write or
// stream_write_raw, which fill the buffer to its end before writing it out, so
// that the system is handed whole buffers. stream_commit(s, count) takes the first
// count of the n bytes (count <= n) into the stream as they stand, without turning
// LF into CR LF.
inline unsigned char *stream_room(Stream *s, unsigned n)
{
    return s->size - s->len < n || s->failed ? nullptr : s->buf + s->len;
}

inline void stream_commit(Stream *s, unsigned count)
{
    s->len += count;
}

// Formats into the stream; on standard output on a character device everything
// is written out before it returns. Returns false when the stream has failed.
bool stream_printf(Stream *s, const char *fmt, ...) FORMAT_CHECK(2, 3);

// Writes out the buffer. Returns false when this or any earlier write failed.
bool stream_flush(Stream *s);

// Writes out the buffer and closes the handle. Returns false when this, any
// earlier write or the close failed.
bool stream_close(Stream *s);

// Prints on standard output. When standard output cannot be written, the run
// ends at once, as run_exit(0) ends it, unless out_hold_failure was called.
void out_printf(const char *fmt, ...) FORMAT_CHECK(1, 2);

// Writes n bytes on standard output as they stand, without turning LF into
// CR LF; otherwise as out_printf.
void out_write(const void *bytes, unsigned n);

// From now on a failure of standard output does not end the run: what is printed
// after it is dropped, and run_exit acts on the failure. For a run whose files
// are its work, which the console going away must not cut short.
void out_hold_failure();

// Ends the run: writes out every stream still open for writing, standard output
// last, and ends the process with the status. When standard output could not be
// written, a pipe whose reader has gone ends the run quietly, with the status as
// given; any other failure writes stdout_error_message to standard error and
// turns status 0 (done) and 9 (the usage screen shown) into 1, while a failure
// status stays as it is, so that a batch file's IF ERRORLEVEL still sees it.
[[noreturn]] void run_exit(int status);
