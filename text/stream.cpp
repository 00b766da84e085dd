// stream.cpp - DOS text streams over the platform's handles, standard output and standard error.
#include "stream.h"

#include "buffer_sizes.h"
#include "bytes.h"
#include "dos_chars.h"
#include "platform.h"

Stream std_out;

namespace {

// Standard output's buffer when it is not a character device.
unsigned char std_out_buf[STDOUT_BUFFER_SIZE];

// Files open for writing, written out at the end of the run; a tool has only a few at once.
constexpr int MAX_OUTPUT_FILES = 8;
Stream *output_files[MAX_OUTPUT_FILES];

bool register_output(Stream *s)
{
    for (Stream *&slot : output_files)
        if (slot == nullptr) {
            slot = s;
            return true;
        }
    return false;
}

void unregister_output(Stream *s)
{
    for (Stream *&slot : output_files)
        if (slot == s)
            slot = nullptr;
}

// One copy for all its callers, which the DOS programs count in bytes.
[[gnu::noinline]] void init(Stream *s, int handle, bool writing, unsigned char *buf, unsigned size)
{
    s->handle = handle;
    s->buf = buf;
    s->size = size;
    s->pos = 0;
    s->len = 0;
    s->writing = writing;
    s->flush_each_call = false;
    s->cr_held = false;
    s->ended = false;
    s->ctrl_z = false;
    s->failed = false;
    s->reader_gone = false;
}

// Refills the buffer with translated text. A CR at the end of a fill is held back
// at the front of the buffer until the next fill shows whether an LF follows it.
// Returns false when the stream has nothing more to give.
bool fill(Stream *s)
{
    s->pos = 0;
    s->len = 0;
    while (s->len == 0) {
        if (s->ended)
            return false;
        unsigned start = s->cr_held ? 1 : 0;
        if (s->cr_held)
            s->buf[0] = CR;
        int got = sys_read(s->handle, s->buf + start, s->size - start);
        if (got < 0) {
            s->failed = true;
            s->ended = true;
            s->cr_held = false;
            return false;
        }
        unsigned end = start + static_cast<unsigned>(got);
        if (got == 0)
            s->ended = true;
        const void *z = mem_find(s->buf + start, CTRL_Z, end - start);
        if (z != nullptr) {
            end = static_cast<unsigned>(static_cast<const unsigned char *>(z) - s->buf);
            s->ended = true;
            s->ctrl_z = true;
        }
        unsigned out = 0;
        for (unsigned i = 0; i < end; i++) {
            if (s->buf[i] == CR && i + 1 < end && s->buf[i + 1] == LF)
                continue;
            s->buf[out++] = s->buf[i];
        }
        s->cr_held = !s->ended && out > 0 && s->buf[out - 1] == CR;
        if (s->cr_held)
            out--;
        s->len = out;
    }
    return true;
}

void write_handle(Stream *s, const void *p, unsigned n)
{
    if (n > 0 && !s->failed && !sys_write(s->handle, p, n)) {
        s->failed = true;
        s->reader_gone = sys_reader_gone();
    }
}

// Standard output's check of copied bytes (out_check_writes): the bytes of its
// buffer from checked_len on wait for it.
bool (*write_check)(void *, const unsigned char *, unsigned);
void *write_check_ctx;
unsigned checked_len;
bool check_failed;

// Drops the bytes of standard output that wait for a check that fails, or
// failed before.
void check_std_out()
{
    if (std_out.len > checked_len &&
        (check_failed ||
         !write_check(write_check_ctx, std_out.buf + checked_len, std_out.len - checked_len))) {
        check_failed = true;
        std_out.len = checked_len;
    }
}

// Hands the buffer's bytes to the system as they stand.
bool write_out(Stream *s)
{
    if (write_check != nullptr && s == &std_out) {
        check_std_out();
        checked_len = 0;
    }
    write_handle(s, s->buf, s->len);
    s->len = 0;
    return !s->failed;
}

void put_raw(Stream *s, const char *p, unsigned n)
{
    if (s->size == 0) {
        write_handle(s, p, n);
        return;
    }
    while (n > 0 && !s->failed) {
        if (s->len == s->size)
            write_out(s);
        unsigned room = s->size - s->len;
        unsigned take = n < room ? n : room;
        mem_copy(s->buf + s->len, p, take);
        s->len += take;
        p += take;
        n -= take;
    }
}

void stream_sink(void *ctx, const char *text, unsigned n)
{
    stream_write(static_cast<Stream *>(ctx), text, n);
}

// After each print: what a character device shows is written out at once.
bool printed(Stream *s)
{
    if (s->flush_each_call)
        write_out(s);
    return !s->failed;
}

} // namespace

void stream_start()
{
    init(&std_out, STDOUT_HANDLE, true, std_out_buf, STDOUT_BUFFER_SIZE);
    std_out.flush_each_call = sys_is_char_device(STDOUT_HANDLE);
}

bool stream_create(Stream *s, const char *path, unsigned char *buf, unsigned size)
{
    return stream_take(s, path, buf, size) && stream_empty(s);
}

bool stream_empty(Stream *s)
{
    return sys_empty_file(s->handle);
}

bool stream_take(Stream *s, const char *path, unsigned char *buf, unsigned size)
{
    int handle = sys_open_output(path);
    if (handle == NO_HANDLE)
        return false;
    init(s, handle, true, buf, size);
    unregister_output(s); // a stream created again without a close stays listed once
    if (!register_output(s)) {
        sys_close(handle);
        return false;
    }
    return true;
}

void stream_attach(Stream *s, int handle, bool writing, unsigned char *buf, unsigned size)
{
    init(s, handle, writing, buf, size);
}

int stream_getc(Stream *s)
{
    if (s->pos == s->len && !fill(s))
        return -1;
    return s->buf[s->pos++];
}

unsigned stream_gets(Stream *s, char *dst, unsigned size)
{
    if (size == 0)
        return 0;
    unsigned count = 0;
    while (count < size - 1) {
        if (s->pos == s->len && !fill(s))
            break;
        unsigned avail = s->len - s->pos;
        unsigned want = size - 1 - count;
        unsigned take = avail < want ? avail : want;
        const unsigned char *from = s->buf + s->pos;
        const void *lf = mem_find(from, LF, take);
        if (lf != nullptr)
            take = static_cast<unsigned>(static_cast<const unsigned char *>(lf) - from) + 1;
        mem_copy(dst + count, from, take);
        s->pos += take;
        count += take;
        if (lf != nullptr)
            break;
    }
    dst[count] = 0;
    return count;
}

bool stream_write(Stream *s, const char *text, unsigned n)
{
    while (n > 0 && !s->failed) {
        const void *lf = mem_find(text, LF, n);
        unsigned line =
            lf != nullptr ? static_cast<unsigned>(static_cast<const char *>(lf) - text) : n;
        put_raw(s, text, line);
        if (lf == nullptr)
            break;
        put_raw(s, "\r\n", 2);
        text += line + 1;
        n -= line + 1;
    }
    return !s->failed;
}

void stream_commit(Stream *s, unsigned count)
{
    unsigned char *text = s->buf + s->len;
    const unsigned char *lf = mem_find(text, LF, count);
    if (lf == nullptr) {
        s->len += count;
        return;
    }
    unsigned first = static_cast<unsigned>(lf - text);
    unsigned crs = 0;
    while (lf != nullptr) {
        crs++;
        unsigned at = static_cast<unsigned>(lf - text) + 1;
        lf = mem_find(text + at, LF, count - at);
    }
    // From the back, so that no byte is overwritten before it has moved; as a rule
    // the one LF is the last byte.
    for (unsigned from = count, to = count + crs; from > first;) {
        unsigned char c = text[--from];
        text[--to] = c;
        if (c == LF)
            text[--to] = CR;
    }
    s->len += count + crs;
}

bool stream_printf(Stream *s, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    format_v(stream_sink, s, fmt, ap);
    va_end(ap);
    return printed(s);
}

bool stream_flush(Stream *s)
{
    if (s->writing)
        write_out(s);
    return !s->failed;
}

bool stream_close(Stream *s)
{
    bool ok = stream_flush(s);
    if (s->writing)
        unregister_output(s);
    if (!sys_close(s->handle))
        ok = false;
    return ok;
}

bool out_printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    format_v(stream_sink, &std_out, fmt, ap);
    va_end(ap);
    return printed(&std_out);
}

bool out_write(const void *bytes, unsigned n)
{
    if (check_failed)
        return false;
    put_raw(&std_out, static_cast<const char *>(bytes), n);
    return printed(&std_out) && !check_failed;
}

void out_check_writes(bool (*check)(void *, const unsigned char *, unsigned), void *ctx)
{
    write_check = check;
    write_check_ctx = ctx;
    checked_len = std_out.len;
    check_failed = false;
}

bool out_end_checks()
{
    if (write_check != nullptr)
        check_std_out();
    bool passed = !check_failed;
    write_check = nullptr;
    check_failed = false;
    return passed;
}

bool err_printf(const char *fmt, ...)
{
    unsigned char buf[128];
    Stream err;
    stream_attach(&err, STDERR_HANDLE, true, buf, sizeof buf);
    va_list ap;
    va_start(ap, fmt);
    format_v(stream_sink, &err, fmt, ap);
    va_end(ap);
    return write_out(&err);
}

void streams_write_out()
{
    for (Stream *&slot : output_files)
        if (slot != nullptr) {
            Stream *s = slot;
            slot = nullptr;
            write_out(s);
            sys_close(s->handle);
        }
    write_out(&std_out);
}
