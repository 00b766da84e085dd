// fuzz_support.cpp - helpers shared by the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

void fuzz_check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        // abort runs no exit handlers, so the scratch directory of a failed run stays on disk.
        std::abort();
    }
}

namespace {

std::string scratch;

void remove_scratch()
{
    // The overload with an error code does not throw; an exception leaving an exit handler would
    // end the process.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

const std::string &fuzz_scratch_dir()
{
    if (scratch.empty()) {
        // A memory file system where there is one: the targets write files on every run.
        std::error_code ec;
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so tmpl holds the real path
        // afterwards.
        fuzz_check(mkdtemp(tmpl.data()) != nullptr, "cannot make a scratch directory");
        scratch = tmpl;
        std::atexit(remove_scratch);
    }
    return scratch;
}

void fuzz_write_file(const std::string &path, const void *data, size_t size)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    fuzz_check(f.good(), "cannot write a scratch file");
}

std::string fuzz_read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    fuzz_check(f.good(), "cannot read a scratch file");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string naive_dos_text(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (c == 26)
            break;
        // Only the CR touching the LF goes: CR CR LF comes out as CR LF, and a CR before Ctrl-Z or
        // at the very end stays.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        out += c;
    }
    return out;
}

unsigned FuzzInput::take_byte()
{
    if (size == 0)
        return 0;
    size--;
    return *data++;
}

unsigned FuzzInput::take_u16()
{
    unsigned lo = take_byte();
    // Low byte first: 34 12 in hex gives 0x1234. The first byte is taken in a statement of its own
    // because | does not fix the order of its operands.
    return lo | take_byte() << 8;
}

std::string FuzzInput::take_text(unsigned len)
{
    std::string text;
    for (unsigned i = 0; i < len; i++) {
        char c = static_cast<char>(take_byte());
        // Input that runs out reads as zero too, so the text has len characters in any case: "xy"
        // with len 4 gives "xyAA".
        text += c == 0 ? 'A' : c;
    }
    return text;
}

std::string FuzzInput::rest()
{
    std::string s(reinterpret_cast<const char *>(data), size);
    data += size;
    size = 0;
    return s;
}

unsigned FuzzRandom::below(unsigned n)
{
    // xorshift32; a zero state would stay zero.
    if (state == 0)
        state = 0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return n == 0 ? 0 : state % n;
}

std::string fuzz_text_in_every_line(const std::string &list, const std::string &text,
                                    FuzzRandom *random)
{
    std::string dense;
    size_t from = 0;
    while (from < list.size()) {
        size_t lf = list.find('\n', from);
        size_t end = lf == std::string::npos ? list.size() : lf;
        // The + 1 lets the text also land right before the LF: "abc" has four places, 0 to 3. An
        // empty line has one, so it becomes the text alone.
        size_t at = from + random->below(static_cast<unsigned>(end - from) + 1);
        dense.append(list, from, at - from);
        // "A" to "_" plus 32 is 97 to 127, which as a signed byte stays above 96, as the match
        // rule demands; "@" would give 96 and "`" would turn negative.
        for (char c : text)
            dense += c >= 'A' && c <= '_' && random->below(2) ? static_cast<char>(c + 32) : c;
        dense.append(list, at, (lf == std::string::npos ? end : lf + 1) - at);
        from = lf == std::string::npos ? end : lf + 1;
    }
    return dense;
}

namespace {

unsigned in_pipe(int fd)
{
    int n = 0;
    // A failed query counts as empty, so the writer does not wait on it forever.
    return ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<unsigned>(n) : 0;
}

void write_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t done = write(fd, p, n);
        if (done <= 0)
            return; // the reader is gone; what it read is what counts
        p += done;
        n -= static_cast<size_t>(done);
    }
}

} // namespace

void fuzz_pipe_start(ChunkedPipe *p, const std::string &data, const std::vector<unsigned> &chunks)
{
    // Writing to a pipe whose read end is closed then fails in write_all instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    fuzz_check(pipe(fds) == 0, "cannot make a pipe");
    p->read_fd = fds[0];
    p->write_fd = fds[1];
    p->reader_done = false;
    // The thread owns copies of data and chunks, but holds p itself, so the ChunkedPipe must stay
    // in place until fuzz_pipe_finish.
    p->writer = std::thread([p, data, chunks] {
        size_t at = 0;
        for (size_t i = 0; at < data.size(); i++) {
            while (!p->reader_done && in_pipe(p->write_fd) > 0)
                std::this_thread::yield();
            if (p->reader_done)
                break;
            // Sizes are used in rotation, and a zero counts as 1 so that the loop advances: 10
            // bytes with sizes 4 and 1 go out as 4, 1, 4, 1.
            size_t chunk = chunks.empty() ? data.size() : std::max(1u, chunks[i % chunks.size()]);
            size_t n = std::min(chunk, data.size() - at);
            write_all(p->write_fd, data.data() + at, n);
            at += n;
        }
        // The reader sees the end of the data only once the write end is closed.
        close(p->write_fd);
    });
}

void fuzz_pipe_finish(ChunkedPipe *p)
{
    // Set before the join: a writer waiting for the pipe to drain leaves its loop only on this
    // flag when nobody reads any more.
    p->reader_done = true;
    p->writer.join();
    if (p->read_fd >= 0)
        close(p->read_fd);
}
