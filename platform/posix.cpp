// posix.cpp - the operating system interface on POSIX systems, with DOS paths mapped onto the tree.
#include "platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

// argv[0] as the start-up found it, for when the system does not name the program file.
const char *posix_program_name = nullptr;

namespace {

bool same_letters_blind(const char *a, const char *b)
{
    for (;; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// Replaces the component name (zero-terminated, inside a path whose directory part is
// dir) by the entry of dir that matches it blind to letter case, if there is one.
// Of several such entries the lowest by byte order is taken, so the choice is stable.
void match_blind(const char *dir, char *name)
{
    DIR *d = opendir(dir);
    if (d == nullptr)
        return;
    char best[NAME_MAX + 1];
    bool found = false;
    while (const dirent *e = readdir(d)) {
        if (!same_letters_blind(e->d_name, name))
            continue;
        if (!found || strcmp(e->d_name, best) < 0) {
            strcpy(best, e->d_name);
            found = true;
        }
    }
    closedir(d);
    // A blind match differs only in letter case, so it has the same length.
    if (found)
        memcpy(name, best, strlen(best));
}

// Turns a DOS path into the POSIX path of the file it names: backslashes become "/",
// and each component that does not exist as written is matched blind to letter case
// in its directory. Returns false when the path does not fit.
bool map_path(const char *path, char *out, size_t size)
{
    size_t n = strlen(path);
    if (n >= size)
        return false;
    for (size_t i = 0; i <= n; i++)
        out[i] = path[i] == '\\' ? '/' : path[i];
    struct stat st;
    if (n == 0 || stat(out, &st) == 0)
        return true;
    size_t start = out[0] == '/' ? 1 : 0;
    while (start < n) {
        size_t end = start;
        while (end < n && out[end] != '/')
            end++;
        char kept = out[end];
        out[end] = 0;
        if (end > start && lstat(out, &st) != 0 && errno == ENOENT) {
            if (start == 0) {
                match_blind(".", out);
            } else {
                char before = out[start - 1];
                out[start - 1] = 0;
                match_blind(start == 1 ? "/" : out, out + start);
                out[start - 1] = before;
            }
        }
        out[end] = kept;
        start = end + 1;
    }
    return true;
}

} // namespace

int sys_open_read(const char *path)
{
    char mapped[PATH_MAX];
    if (!map_path(path, mapped, sizeof mapped))
        return NO_HANDLE;
    int fd;
    do
        fd = open(mapped, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return NO_HANDLE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return NO_HANDLE;
    }
    return fd;
}

int sys_create(const char *path)
{
    char mapped[PATH_MAX];
    if (!map_path(path, mapped, sizeof mapped))
        return NO_HANDLE;
    int fd = open(mapped, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    if (errno != EEXIST)
        return NO_HANDLE;
    // An existing file is emptied only after it proved writable: a file without any
    // write permission bit counts as read-only, for root as well, as on DOS.
    fd = open(mapped, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return NO_HANDLE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 ||
        (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
        close(fd);
        return NO_HANDLE;
    }
    return fd;
}

int sys_read(int handle, void *buf, unsigned n)
{
    if (n > INT_MAX)
        n = INT_MAX;
    ssize_t got;
    do
        got = read(handle, buf, n);
    while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

bool sys_write(int handle, const void *buf, unsigned n)
{
    const char *p = static_cast<const char *>(buf);
    while (n > 0) {
        ssize_t done = write(handle, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= static_cast<unsigned>(done);
    }
    return true;
}

bool sys_rewind(int handle)
{
    return lseek(handle, 0, SEEK_SET) == 0;
}

bool sys_close(int handle)
{
    // After EINTR the descriptor is gone on Linux; what was written stays written.
    return close(handle) == 0 || errno == EINTR;
}

const char *sys_getenv(const char *name)
{
    size_t n = strlen(name);
    for (char **e = environ; e != nullptr && *e != nullptr; e++)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=')
            return *e + n + 1;
    return nullptr;
}

bool sys_is_char_device(int handle)
{
    struct stat st;
    return fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
}

const char *sys_program_path()
{
    static char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n > 0 && static_cast<size_t>(n) < sizeof path) {
        path[n] = 0;
        return path;
    }
    return posix_program_name;
}

void sys_exit(int status)
{
    _exit(status & 0xFF);
}

namespace {

// The file as sys_map_next mapped it, whole, at its first call; map_end is the offset
// behind its last window, map_dropped the length of the front it has let go of.
const unsigned char *map_at;
size_t map_len;
size_t map_end;
size_t map_dropped;
// A file cut shorter while mapped makes the pages behind its new end fault.
volatile sig_atomic_t map_fault;

// A fault in the mapping puts zero pages in place of the rest of it, so that the
// scan runs on to the window's end, and the next call reports the failure. A fault
// anywhere else takes the default action when the instruction runs again.
void on_bus_fault(int, siginfo_t *info, void *)
{
    const unsigned char *at = static_cast<const unsigned char *>(info->si_addr);
    if (map_at == nullptr || at < map_at || at >= map_at + map_len) {
        signal(SIGBUS, SIG_DFL);
        return;
    }
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t from = static_cast<size_t>(at - map_at) / page * page;
    mmap(const_cast<unsigned char *>(map_at) + from, map_len - from, PROT_READ,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    map_fault = 1;
}

// Maps the whole file, to be read from its start; false where it cannot be.
bool map_file(int handle, const struct stat &st, unsigned n)
{
    if (!S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(n) ||
        static_cast<unsigned long long>(st.st_size) > SIZE_MAX)
        return false;
    size_t len = static_cast<size_t>(st.st_size);
    void *m = mmap(nullptr, len, PROT_READ, MAP_PRIVATE, handle, 0);
    if (m == MAP_FAILED)
        return false;
    madvise(m, len, MADV_SEQUENTIAL);
    static bool handler_set = false;
    if (!handler_set) {
        struct sigaction sa = {};
        sa.sa_sigaction = on_bus_fault;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGBUS, &sa, nullptr);
        handler_set = true;
    }
    map_at = static_cast<const unsigned char *>(m);
    map_len = len;
    return true;
}

} // namespace

// The file is mapped whole once, which costs little until its pages are touched; the
// pages behind each window are let go of, so that only a window's worth stays in memory.
int sys_map_next(int handle, unsigned keep, unsigned n, const unsigned char **bytes)
{
    if (n == 0) {
        if (map_at != nullptr)
            munmap(const_cast<unsigned char *>(map_at), map_len);
        map_at = nullptr;
        map_len = map_end = map_dropped = 0;
        map_fault = 0;
        return 0;
    }
    if (map_fault)
        return -1;
    bool first = map_at == nullptr;
    struct stat st;
    if (fstat(handle, &st) != 0)
        return first ? NO_MAP : -1;
    // A file shorter than a window is read: so are files whose size the system
    // does not know (those in /proc show 0).
    if (first && !map_file(handle, st, n))
        return NO_MAP;
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t from = map_end - keep;
    size_t drop = from / page * page;
    if (drop > map_dropped) {
        madvise(const_cast<unsigned char *>(map_at) + map_dropped, drop - map_dropped,
                MADV_DONTNEED);
        map_dropped = drop;
    }
    // A file cut shorter ends there, as a read would find it; what it grew by since
    // the first call is not mapped.
    size_t size =
        st.st_size < static_cast<off_t>(map_len) ? static_cast<size_t>(st.st_size) : map_len;
    if (size <= map_end)
        return 0;
    size_t count = size - map_end < n ? size - map_end : n;
    *bytes = map_at + from;
    map_end += count;
    return static_cast<int>(count);
}
