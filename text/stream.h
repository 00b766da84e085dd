// stream.h - buffered DOS text streams over the platform's handles, and the end of the run.
#pragma once
#include "format.h"

// Reading drops a CR directly before an LF (also across two fills of the buffer),
// keeps any other CR, and ends at the first Ctrl-Z. Writing turns each LF into
// CR LF and adds nothing at the end. The buffer belongs to the caller; the fields
// belong to the functions below.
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

// Standard output, set up by the start-up before the tool runs.
extern Stream std_out;

// Sets up standard output on its handle; called once by the start-up.
void stream_start();

// Opens a text stream for writing on a file, made when missing and taken for the
// run (sys_open_output), but not yet emptied: the caller empties it with
// stream_empty before anything is written. Returns false when the file cannot be
// opened so. The stream is written out at the end of the run if it is still open
// then, so s and buf must stay in place until it is closed or the run ends.
bool stream_take(Stream *s, const char *path, unsigned char *buf, unsigned size);

// Empties the file of a stream opened by stream_take. Returns false on a failure.
bool stream_empty(Stream *s);

// Creates (or empties) a file and opens a text stream for writing on it:
// stream_take, then stream_empty. Returns false when either fails.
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

// Formats into the stream; on standard output on a character device everything
// is written out before it returns. Returns false when the stream has failed.
bool stream_printf(Stream *s, const char *fmt, ...) FORMAT_CHECK(2, 3);

// Writes out the buffer. Returns false when this or any earlier write failed.
bool stream_flush(Stream *s);

// Writes out the buffer and closes the handle. Returns false when this, any
// earlier write or the close failed.
bool stream_close(Stream *s);

// Room for a line of up to n bytes at the end of a writing stream's buffer, for a
// caller that puts the line together there instead of copying it in: the buffer
// is written out first when less than 2 * n bytes are free behind its data, so
// that each LF of the line can take its CR. The buffer holds at least 2 * n bytes.
inline char *stream_reserve(Stream *s, unsigned n)
{
    if (s->size - s->len < 2 * n)
        stream_flush(s);
    return reinterpret_cast<char *>(s->buf + s->len);
}

// Takes the first count bytes (at most the n of stream_reserve) of the room that
// stream_reserve gave into the stream as text: each LF among them becomes CR LF,
// as stream_write would write them.
void stream_commit(Stream *s, unsigned count);

// As stream_commit, for a line whose one LF is its last byte, as its caller knows
// from where its texts came from: the line is not searched for LFs, which costs
// more than putting it together.
inline void stream_commit_line(Stream *s, unsigned count)
{
    unsigned char *line = s->buf + s->len;
    line[count - 1] = '\r';
    line[count] = '\n';
    s->len += count + 1;
}

// Whether a read or a write of the stream failed.
inline bool stream_failed(const Stream *s)
{
    return s->failed;
}

// Writing: whether the failure met a pipe whose reader has gone (the reader's
// choice, not a fault).
inline bool stream_reader_gone(const Stream *s)
{
    return s->reader_gone;
}

// Reading: whether the stream ended at a Ctrl-Z, with the rest of the file unread.
inline bool stream_ended_by_ctrl_z(const Stream *s)
{
    return s->ctrl_z;
}

// Prints on standard output. Returns false once standard output has failed:
// what is printed after that is dropped.
bool out_printf(const char *fmt, ...) FORMAT_CHECK(1, 2);

// Writes n bytes on standard output as they stand, without turning LF into
// CR LF; otherwise as out_printf. Returns false also once a check set by
// out_check_writes has failed.
bool out_write(const void *bytes, unsigned n);

// For bytes copied to standard output from a view of a file that another
// process may cut shorter meanwhile, where the bytes past the cut read as zeros:
// from now on, before standard output hands the system bytes put in after this
// call, it asks check(ctx, bytes, n) whether the file held them when they were
// copied (its size, asked after the copy, tells). When check answers false, the
// bytes put in since the last check that passed are dropped unwritten, and
// out_write drops all it is given until out_end_checks.
void out_check_writes(bool (*check)(void *, const unsigned char *, unsigned), void *ctx);

// Asks the check once more for the bytes it has not passed yet, drops them if it
// fails, and stops checking. Returns whether every check passed.
bool out_end_checks();

// Prints on standard error, written out before it returns. Returns false when
// standard error could not be written.
bool err_printf(const char *fmt, ...) FORMAT_CHECK(1, 2);

// For the end of the run: writes out every file stream still open for writing,
// as the system would close it (failures there go unreported), then standard
// output, whose failure stream_failed(&std_out) then tells.
void streams_write_out();
