// fuzz_stream_write.cpp - the DOS text writer (stream_write, stream_printf) and its formatter
// over arbitrary texts, widths, numbers and buffer sizes, against the C library's
// snprintf and a naive LF to CR LF translation.
//
// Input: buffer size (1 byte; 0 writes unbuffered), then a sequence of operations, each
// an opcode byte followed by its bytes: raw text, or one of the tools' conversions
// with a text or a number.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "format.h"
#include "fuzz_support.h"
#include "stream.h"

namespace {

// The C library's formatting, the reference for the formatter.
template <class... Args>
std::string reference(const char *fmt, Args... args)
{
    char buf[1024];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return std::string(buf, static_cast<size_t>(n));
}

Stream out;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = in.take_byte() % 80;
    auto *buf = static_cast<unsigned char *>(std::malloc(buf_size > 0 ? buf_size : 1));
    std::string path = fuzz_scratch_dir() + "/written";
    fuzz_check(stream_create(&out, path.c_str(), buf, buf_size), "stream_create failed");

    static const char *const text_formats[] = {"%s", "%-8s", "%-25s", "%12s", "[%s]\n"};
    static const char *const number_formats[] = {"%d",   "%u",  "%5d",   "%-6d",
                                                 "%-7u", "%1u", "%%%d%%"};
    std::string written;
    while (in.size > 0) {
        unsigned op = in.take_byte();
        std::string arg = std::string(reinterpret_cast<const char *>(in.data),
                                      std::min<size_t>(in.size, op / 4 % 40));
        in.data += arg.size();
        in.size -= arg.size();
        if (op % 4 == 0) {
            fuzz_check(stream_write(&out, arg.data(), static_cast<unsigned>(arg.size())),
                       "stream_write failed");
            written += arg;
            continue;
        }
        // The formatter takes texts as strings: each ends at its first zero byte.
        std::string text = arg.substr(0, arg.find('\0'));
        int number = 0;
        for (char c : arg.substr(0, 4))
            number = static_cast<int>(static_cast<unsigned>(number) << 8 |
                                      static_cast<unsigned char>(c));
        std::string want;
        if (op % 4 == 1) {
            const char *fmt = text_formats[op / 4 % 5];
            want = reference(fmt, text.c_str());
            fuzz_check(stream_printf(&out, fmt, text.c_str()), "stream_printf failed");
        } else if (op % 4 == 2) {
            // The LM.NEW line, with the text in every place.
            const char *t = text.c_str();
            want = reference("%s, %s: %s@%s\n", t, t, t, t);
            fuzz_check(stream_printf(&out, "%s, %s: %s@%s\n", t, t, t, t), "stream_printf failed");
        } else {
            const char *fmt = number_formats[op / 4 % 7];
            want = reference(fmt, number);
            fuzz_check(stream_printf(&out, fmt, number), "stream_printf failed");
        }
        written += want;
    }
    fuzz_check(stream_close(&out), "stream_close failed");
    std::free(buf);
    fuzz_check(fuzz_read_file(path) == naive_dos_written(written), "written bytes differ");
    return 0;
}
