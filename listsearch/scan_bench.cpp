// scan_bench.cpp - Google Benchmark of find_text and of both list scans on a list held in memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "block_scan.h"
#include "find_text.h"
#include "platform.h"
#include "scan_list.h"
#include "stream_file.h"

namespace {

// A telephone list like the one bench/ generates: about 50 characters a line,
// "kraus" in 4 % of the lines, "rm " in all but the colon lines, "kraut" in none.
std::string make_list(size_t bytes)
{
    static const char *const names[] = {"Abbott", "Bauer", "Kelverton", "Meyer",  "Schulz",
                                        "Klein",  "Koch",  "Walker",    "Parker", "Zimmer"};
    static const char *const firsts[] = {"Anna", "Bernd", "Karin", "Lukas", "Sven", "Tina"};
    std::string out;
    // The fixed start value gives the same list on every run, so that timings of separate runs can
    // be compared.
    uint32_t r = 1;
    char line[128];
    while (out.size() < bytes) {
        r = r * 1103515245u + 12345u;
        // roll is 0 to 999: 0 and 1 make a colon line, 2 to 40 a Kraus line (39 in 1000), the rest
        // one of the ten names. A name line is 49 bytes with its CR LF, as no name fills its 22
        // columns.
        unsigned roll = (r >> 8) % 1000;
        if (roll < 2)
            snprintf(line, sizeof line, ":--- Sales department ---\r\n");
        else
            snprintf(line, sizeof line, "%-22s %-10s Rm %-4u x%04u\r\n",
                     (std::string(roll < 41 ? "Kraus" : names[(r >> 4) % 10]) + ", " +
                      firsts[(r >> 12) % 6])
                         .c_str(),
                     "Research", 100 + (r >> 16) % 500, (r >> 3) % 10000);
        out += line;
    }
    return out;
}

struct ListFile {
    std::string path;
    size_t size;
};

// Makes the file at the first call and hands out the same one after that. BM_scan calls it before
// its timed loop, so making the list is not measured.
const ListFile &list_file()
{
    static ListFile f = [] {
        std::string bytes = make_list(16u << 20);
        char tmpl[] = "/tmp/scan_bench.XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            abort();
        close(fd);
        // Static, because the exit handler captures nothing; made before atexit is called, so that
        // it is destroyed only after the handler has used it.
        static std::string made = tmpl;
        atexit([] { unlink(made.c_str()); });
        return ListFile{tmpl, bytes.size()};
    }();
    return f;
}

const char *const texts[] = {"KRAUS", "KRAUT", "RM "};

void BM_find_text(benchmark::State &state)
{
    const char *line = "Kelverton, Karin       Research   Rm 345  x7289\n";
    const char *text = texts[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(find_text(line, text));
    state.SetLabel(text);
}
// The range is the index into texts: a fourth text needs 0 to 3 here and for both forms of
// BM_scan.
BENCHMARK(BM_find_text)->DenseRange(0, 2);

// Runs one scan of the list with standard output going to the null device.
template <bool blocks>
void BM_scan(benchmark::State &state)
{
    const ListFile &f = list_file();
    const char *text = texts[state.range(0)];
    static unsigned char out_buf[1 << 18];
    static unsigned char list_buf[1 << 18];
    int null_fd = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        stream_attach(&std_out, null_fd, true, out_buf, sizeof out_buf);
        Stream list;
        // The piece reader gets 4096 bytes of the buffer; the block scan gets all 262144 and takes
        // only the handle from the stream.
        if (!stream_open(&list, f.path.c_str(), list_buf, blocks ? sizeof list_buf : 4096))
            abort();
        benchmark::DoNotOptimize(blocks ? scan_blocks(list.handle, list_buf, sizeof list_buf, text)
                                        : print_matching_pieces(&list, text));
        stream_close(&list);
        // Inside the timed loop, so that output still held in out_buf counts too.
        stream_flush(&std_out);
    }
    close(null_fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
    state.SetLabel(text);
}
BENCHMARK_TEMPLATE(BM_scan, false)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_scan, true)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
