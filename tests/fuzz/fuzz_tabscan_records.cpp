// fuzz_tabscan_records.cpp - TABSCAN's record pass over arbitrary NETDIR.TAB content, checked
// against a model of the report written from the record layout: every line whole, every line
// end CR LF, the host report file named within the current directory.
//
// Input: the NETDIR.TAB bytes. The first record names the report file as TABSCAN names it.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "netdir.h"
#include "platform.h"
#include "report.h"
#include "stream.h"

namespace {

constexpr size_t RECORD = 128;

// A text field: from its offset to the first zero byte, at the latest the end of the record.
std::string text_at(const std::string &rec, size_t offset)
{
    std::string s = rec.substr(offset);
    return s.substr(0, s.find('\0'));
}

std::string padded(const std::string &s, size_t width)
{
    return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

std::string number(long v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

struct Model {
    std::string console, report, users;
};

// The report TABSCAN writes, worked out from the record layout.
Model model(const std::string &tab, std::string host)
{
    Model m;
    for (size_t at = 0; at + RECORD <= tab.size(); at += RECORD) {
        std::string r = tab.substr(at, RECORD);
        auto byte = [&](size_t i) { return static_cast<unsigned char>(r[i]); };
        unsigned type = byte(0);
        if (type == 0) {
            std::string name = text_at(r, 2);
            m.console += "HostName    : " + name + "\n";
            static const char *const kinds[] = {"Allows Dial Out", "Just Dial In", "Non-Routing"};
            m.report += "HostName   : " + name + "\n" + "HostDesc   : " + text_at(r, 21) + "\n" +
                        "WorkGroup  : " + text_at(r, 118) + "\n" +
                        "HostSerial : " + text_at(r, 100) + "\n" +
                        "SMF Version: " + number(static_cast<signed char>(byte(117))) + "\n" +
                        "PrimaryHub : " + text_at(r, 89) + "\n" +
                        "PassThruHub: " + (byte(127) == 0 ? "Yes" : "No") + "\n" +
                        "Host Type  : " + (byte(88) < 3 ? kinds[byte(88)] : "Unknown") + "\n" +
                        "Modem Type : " + text_at(r, 64) + "\n" +
                        "Modem Port : " + number(static_cast<int16_t>(byte(73) | byte(74) << 8)) +
                        "\n" + "Modem Speed: " + number(byte(98) | byte(99) << 8) + "\n";
            host = name;
        } else if (type == 2 || type == 8) {
            std::string user = text_at(r, 1), full = text_at(r, 10);
            if (type == 2)
                m.report +=
                    "Local  UserName: " + padded(user, 8) + "  Full: " + padded(full, 25) + "\n";
            else
                m.report += "Remote UserName: " + padded(user, 8) + "  Full: " + padded(full, 25) +
                            "  Host: " + text_at(r, 35) + "\n";
            if (full.empty() || full[0] != '-')
                m.users += user + ", " + full + ": " + user + "@" + host + "\n";
        }
    }
    return m;
}

// Every LF stands behind a CR, and a text that is not empty ends with a line end.
bool lines_end_crlf(const std::string &s)
{
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            return false;
    return s.empty() || s.back() == '\n';
}

unsigned char report_buf[PASS_BUFFER_SIZE];
unsigned char users_buf[PASS_BUFFER_SIZE];
unsigned char out_buf[512];
Stream report;
Stream users;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &dir = fuzz_scratch_dir();
    std::string tab(reinterpret_cast<const char *>(data), size);
    std::string tab_path = dir + "/NETDIR.TAB";
    fuzz_write_file(tab_path, data, size);

    int netdir = netdir_open(tab_path.c_str());
    fuzz_check(netdir != NO_HANDLE, "netdir_open failed");
    // The current host name as TABSCAN takes it from the first record.
    char host_name[HOST_NAME_SIZE] = "Unknown";
    bool failed = true;
    const unsigned char *first = netdir_first_record(netdir, &failed);
    fuzz_check(!failed, "the first read failed");
    fuzz_check((first != nullptr) == (size >= RECORD), "a first record where the file holds none");
    if (first != nullptr) {
        first_host_name(first, host_name);
        std::string expected = tab[0] == 0 ? text_at(tab.substr(0, RECORD), 2) : "Unknown";
        fuzz_check(expected.size() < HOST_NAME_SIZE && host_name == expected,
                   "the first host name is not the first record's");
    }

    char report_name[REPORT_NAME_SIZE + 8];
    std::memset(report_name, 0x55, sizeof report_name);
    report_file_name(host_name, report_name);
    std::string name(report_name);
    fuzz_check(name.size() == std::strlen(host_name) + 4 && name.size() < REPORT_NAME_SIZE,
               "report file name length");
    fuzz_check(name.compare(name.size() - 4, 4, ".MHS") == 0, "report file name ending");
    for (size_t i = 0; i + 4 < name.size(); i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        fuzz_check(c != '/' && c != '\\' && c != ':' && c >= 32 && c != 127,
                   "report file name leaves the current directory or holds a control character");
        fuzz_check(name[i] == host_name[i] || name[i] == '_',
                   "report file name changes more than it must");
    }

    std::string report_path = dir + "/" + name;
    std::string users_path = dir + "/LM.NEW";
    std::string out_path = dir + "/stdout";
    fuzz_check(stream_create(&users, users_path.c_str(), users_buf, sizeof users_buf),
               "LM.NEW not created");
    fuzz_check(stream_create(&report, report_path.c_str(), report_buf, sizeof report_buf),
               "report file not created");
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    fuzz_check(out_fd >= 0, "cannot create the output file");
    stream_attach(&std_out, out_fd, true, out_buf, sizeof out_buf);

    fuzz_check(record_pass(netdir, host_name, &report, &users) == PASS_DONE, "record pass end");
    netdir_close(netdir);
    fuzz_check(stream_close(&users) && stream_close(&report) && stream_flush(&std_out),
               "close failed");
    close(out_fd);

    std::string report_text = fuzz_read_file(report_path);
    std::string users_text = fuzz_read_file(users_path);
    std::string console = fuzz_read_file(out_path);
    unlink(report_path.c_str());

    fuzz_check(lines_end_crlf(report_text) && lines_end_crlf(users_text) && lines_end_crlf(console),
               "a line end that is not CR LF");
    // A record yields at most one host block of eleven lines of its own text, or one
    // user line with each field at most twice: with every LF doubled, far below this.
    size_t records = size / RECORD;
    fuzz_check(report_text.size() <= records * 2 * (11 * 13 + 11 * RECORD) &&
                   users_text.size() <= records * 2 * 5 * RECORD &&
                   console.size() <= records * 2 * (14 + RECORD),
               "output larger than the records allow");

    Model m = model(tab, host_name);
    fuzz_check(report_text == naive_dos_written(m.report),
               "host report file differs from the model");
    fuzz_check(users_text == naive_dos_written(m.users), "LM.NEW differs from the model");
    fuzz_check(console == naive_dos_written(m.console), "console lines differ from the model");
    return 0;
}
