// posix.cpp - the operating system interface on POSIX systems, with DOS paths mapped onto the tree.
#include "platform.h"
#include "view_table.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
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

int sys_open_output(const char *path)
{
    char mapped[PATH_MAX];
    if (!map_path(path, mapped, sizeof mapped))
        return NO_HANDLE;
    // Without blocking: a FIFO that nobody reads would hold the open forever. A
    // terminal, refused below, is not to become the controlling one meanwhile. A
    // symbolic link is followed, also to a target still missing, as the shell's ">"
    // follows it.
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(mapped, flags | O_CREAT | O_EXCL, 0666);
    bool made = fd >= 0;
    if (!made) {
        if (errno != EEXIST)
            return NO_HANDLE;
        fd = open(mapped, flags);
        if (fd < 0 && errno == ENOENT) { // a link to a missing file: made through it
            fd = open(mapped, flags | O_CREAT, 0666);
            made = true;
        }
        if (fd < 0)
            return NO_HANDLE;
    }
    // Only a regular file keeps what is written: a FIFO, a socket or a device would
    // pass it on or lose it. A file without any write permission bit counts as
    // read-only, for root as well, as on DOS. The lock is another run's claim on
    // the file, for as long as that run has it open; where the file system has
    // no locks, the file is taken without one.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!made && (st.st_mode & 0222) == 0) ||
        (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
        fcntl(fd, F_SETFL, 0) != 0) { // blocking again
        close(fd);
        return NO_HANDLE;
    }
    return fd;
}

bool sys_empty_file(int handle)
{
    return ftruncate(handle, 0) == 0;
}

bool sys_same_file(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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

namespace {
bool reader_gone = false;
} // namespace

bool sys_write(int handle, const void *buf, unsigned n)
{
    const char *p = static_cast<const char *>(buf);
    while (n > 0) {
        ssize_t done = write(handle, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            reader_gone = done < 0 && errno == EPIPE;
            return false;
        }
        p += done;
        n -= static_cast<unsigned>(done);
    }
    return true;
}

bool sys_reader_gone()
{
    return reader_gone;
}

bool sys_close(int handle)
{
    // After EINTR the descriptor is gone on Linux; what was written stays written.
    return close(handle) == 0 || errno == EINTR;
}

unsigned long long sys_mappable_size(int handle)
{
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return 0;
    return static_cast<unsigned long long>(st.st_size);
}

namespace {

// Where sys_guarded goes on when a view cannot be read; guarding while it runs.
sigjmp_buf guard_jump;
volatile sig_atomic_t guarding = 0;

void bus_fault(int, siginfo_t *info, void *)
{
    if (guarding && view_holds(info->si_addr)) {
        guarding = 0;
        siglongjmp(guard_jump, 1);
    }
    // Not a view's byte: the fault comes again on return, now with the default
    // action, and ends the process as it would have.
    signal(SIGBUS, SIG_DFL);
}

} // namespace

const unsigned char *sys_map(int handle, unsigned long long offset, unsigned n)
{
    if (!view_room() || n == 0)
        return nullptr;
    // Without MAP_POPULATE: filling the page table at once measured slower than
    // taking the pages as they are touched (bench/).
    void *p = mmap(nullptr, n, PROT_READ, MAP_SHARED, handle, static_cast<off_t>(offset));
    if (p == MAP_FAILED)
        return nullptr;
    // The view is read once from its start to its end: said so, the system
    // maps the pages ahead of the reads.
    madvise(p, n, MADV_SEQUENTIAL);
    const unsigned char *view = static_cast<const unsigned char *>(p);
    view_add(view, n);
    return view;
}

void sys_unmap(const unsigned char *view, unsigned n)
{
    view_remove(view);
    munmap(const_cast<unsigned char *>(view), n);
}

bool sys_guarded(void (*work)(void *), void *arg)
{
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_sigaction = bus_fault;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    struct sigaction before;
    if (sigaction(SIGBUS, &act, &before) != 0) {
        work(arg); // unguarded, as without views
        return true;
    }
    // The mask is saved, so that the jump out of the handler unblocks SIGBUS again.
    volatile bool done = false;
    if (sigsetjmp(guard_jump, 1) == 0) {
        guarding = 1;
        work(arg);
        guarding = 0;
        done = true;
    }
    sigaction(SIGBUS, &before, nullptr);
    return done;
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

void sys_drop_typed_line(int handle, bool)
{
    if (isatty(handle) != 1)
        return;
    // The terminal hands over whole lines, so the rest of the line is there to be
    // read; a line ended by Ctrl-D without a line end leaves nothing to wait for.
    for (;;) {
        pollfd p = {handle, POLLIN, 0};
        if (poll(&p, 1, 0) != 1)
            return;
        char c;
        ssize_t got = read(handle, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            return;
    }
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
