// fuzz_support.h - what the fuzz targets share: failing loudly, a private scratch directory,
// input bytes taken as parameters, and feeding a pipe in chunks of chosen sizes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dos_written.h"
#include "platform.h"
#include "stream.h"

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
void fuzz_check(bool ok, const char *what);

// A directory of this process's own in /dev/shm, or else in the system's temporary
// directory, made on first use and removed at exit.
const std::string &fuzz_scratch_dir();

void fuzz_write_file(const std::string &path, const void *data, size_t size);
std::string fuzz_read_file(const std::string &path);

// The characters a DOS text stream delivers for raw, worked out one byte at a time:
// the first Ctrl-Z ends the text, a CR directly before an LF is dropped, every other
// byte stays. The reference the stream readers are checked against.
std::string naive_dos_text(const std::string &raw);

// Takes parameters from the front of the input; past its end they read as zero.
struct FuzzInput {
    const uint8_t *data;
    size_t size;
    unsigned take_byte();
    unsigned take_u16();
    // A text to look for, of len bytes; a zero byte, which would end it early,
    // becomes "A".
    std::string take_text(unsigned len);
    std::string rest();
};

// A small deterministic generator for choices that need not cost input bytes.
struct FuzzRandom {
    uint32_t state;
    unsigned below(unsigned n); // 0 to n - 1
};

// The list with text put into every line, at a place from random, its letters A to _
// each in either case, so that line after line holds it.
std::string fuzz_text_in_every_line(const std::string &list, const std::string &text,
                                    FuzzRandom *random);

// Writes data into a new pipe from a second thread in chunks of the given sizes,
// each only once the reader has taken all of the one before, so that every read
// returns at most what is left of one chunk. Returns the read end.
struct ChunkedPipe {
    int read_fd = -1;
    int write_fd = -1;
    std::atomic<bool> reader_done{false};
    std::thread writer;
};
void fuzz_pipe_start(ChunkedPipe *p, const std::string &data, const std::vector<unsigned> &chunks);
// Stops the writer (the reader may have stopped early, at a Ctrl-Z), waits for it
// and closes both ends; a read_fd set to -1 was closed by the reader.
void fuzz_pipe_finish(ChunkedPipe *p);

// Opens s for reading on data with the caller's buffer: through a ChunkedPipe fed in
// 16 chunks of 1 to small bytes, every fourth of 1 to big, when from_pipe (finish it
// with fuzz_pipe_finish), else from a scratch file called name. Inline, so that only
// the targets that read through a stream link the streams.
inline void fuzz_stream_open(Stream *s, unsigned char *buf, unsigned size, const std::string &data,
                             bool from_pipe, ChunkedPipe *pipe, FuzzRandom *random, unsigned big,
                             unsigned small, const char *name)
{
    if (from_pipe) {
        std::vector<unsigned> chunks;
        for (int i = 0; i < 16; i++)
            chunks.push_back(1 + random->below(i % 4 == 0 ? big : small));
        fuzz_pipe_start(pipe, data, chunks);
        stream_attach(s, pipe->read_fd, false, buf, size);
    } else {
        std::string path = fuzz_scratch_dir() + "/" + name;
        fuzz_write_file(path, data.data(), data.size());
        int handle = sys_open_read(path.c_str());
        fuzz_check(handle != NO_HANDLE, "the scratch file cannot be opened");
        stream_attach(s, handle, false, buf, size);
    }
}

// Standard output into a file of its own in the scratch directory, through a
// small buffer, as when redirected: start before the code under test, end after
// it to have what reached the file. Inline, as fuzz_stream_open.
inline unsigned char fuzz_stdout_buf[512];
inline int fuzz_stdout_fd = -1;

inline void fuzz_capture_start()
{
    std::string path = fuzz_scratch_dir() + "/out";
    fuzz_stdout_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    fuzz_check(fuzz_stdout_fd >= 0, "cannot create the output file");
    stream_attach(&std_out, fuzz_stdout_fd, true, fuzz_stdout_buf, sizeof fuzz_stdout_buf);
}

inline std::string fuzz_capture_end()
{
    fuzz_check(stream_flush(&std_out), "standard output failed");
    close(fuzz_stdout_fd);
    return fuzz_read_file(fuzz_scratch_dir() + "/out");
}
