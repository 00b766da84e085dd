// fuzz_cmdline.cpp - the command-line splitter against a second reading of the DOS rules.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline.h"
#include "stream.h"

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_cmdline: %s\n", what);
        std::abort();
    }
}

// The rules read as a scanner over the line that keeps "inside an argument" and
// "quoting" as its whole state; a run of backslashes is looked at as a unit.
std::vector<std::string> reference_split(const std::string &raw)
{
    std::string line = raw.substr(0, raw.find_first_of(std::string("\r\0", 2)));
    std::vector<std::string> args;
    std::string arg;
    bool inside = false;
    bool quoting = false;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (!quoting && (c == ' ' || c == '\t')) {
            if (inside)
                args.push_back(arg);
            arg.clear();
            inside = false;
            i++;
            continue;
        }
        inside = true;
        if (c == '\\') {
            size_t run = line.find_first_not_of('\\', i) == std::string::npos
                             ? line.size() - i
                             : line.find_first_not_of('\\', i) - i;
            bool quote_follows = i + run < line.size() && line[i + run] == '"';
            if (!quote_follows) {
                arg.append(run, '\\');
                i += run;
            } else if (run % 2 == 1) {
                arg.append(run / 2, '\\');
                arg += '"';
                i += run + 1;
            } else {
                arg.append(run / 2, '\\');
                i += run; // the quote switches quoting on the next round
            }
        } else if (c == '"') {
            quoting = !quoting;
            i++;
        } else {
            arg += c;
            i++;
        }
    }
    if (inside)
        args.push_back(arg);
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> want = reference_split(line);

    // The line as its own allocation, so a read past its zero byte is caught.
    char *text = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = 0;

    // The room the contract asks for, each in an exactly sized allocation.
    size_t length = std::strcspn(text, "\r");
    unsigned buf_size = static_cast<unsigned>(length + 1);
    int max_args = static_cast<int>(length / 2 + 1);
    char *buf = static_cast<char *>(std::malloc(buf_size));
    char **argv = static_cast<char **>(std::malloc(sizeof(char *) * static_cast<size_t>(max_args)));

    int count = split_command_line(text, buf, buf_size, argv, max_args);
    check(count >= 0 && static_cast<size_t>(count) == want.size(), "argument count differs");
    for (int i = 0; i < count; i++) {
        check(argv[i] >= buf && argv[i] < buf + buf_size, "argument outside the buffer");
        check(want[static_cast<size_t>(i)] == std::string(argv[i]), "argument text differs");
    }

    // Too little room is refused, never overrun: the argument limit one short of
    // what the line needs, and the buffer one byte short of what it used.
    check(count == 0 || split_command_line(text, buf, buf_size, argv, count - 1) == -1,
          "too few argument slots not refused");
    size_t used = 0;
    for (const std::string &a : want)
        used += a.size() + 1;
    if (used > 0) {
        char *small = static_cast<char *>(std::malloc(used > 1 ? used - 1 : 1));
        check(split_command_line(text, small, static_cast<unsigned>(used - 1), argv, max_args) ==
                  -1,
              "too small a buffer not refused");
        std::free(small);
    }

    std::free(argv);
    std::free(buf);
    std::free(text);
    return 0;
}
