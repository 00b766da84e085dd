// windows.cpp - the operating system interface over the Win32 API (kernel32 only, no C runtime).
#include "environment.h"
#include "platform.h"
#include "view_table.h"
#include "windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Handles 0 to 2 are the standard handles; files opened by the tools take the
// slots of this table, numbered from 3. The tools hold at most three files open.
constexpr int FIRST_FILE_HANDLE = 3;
HANDLE file_handles[8];

HANDLE win_handle(int handle)
{
    switch (handle) {
    case STDIN_HANDLE:
        return GetStdHandle(STD_INPUT_HANDLE);
    case STDOUT_HANDLE:
        return GetStdHandle(STD_OUTPUT_HANDLE);
    case STDERR_HANDLE:
        return GetStdHandle(STD_ERROR_HANDLE);
    }
    unsigned slot = static_cast<unsigned>(handle - FIRST_FILE_HANDLE);
    if (slot < sizeof file_handles / sizeof file_handles[0] && file_handles[slot] != nullptr)
        return file_handles[slot];
    return INVALID_HANDLE_VALUE;
}

int add_handle(HANDLE h)
{
    if (h == INVALID_HANDLE_VALUE)
        return NO_HANDLE;
    for (unsigned slot = 0; slot < sizeof file_handles / sizeof file_handles[0]; ++slot) {
        if (file_handles[slot] == nullptr) {
            file_handles[slot] = h;
            return FIRST_FILE_HANDLE + static_cast<int>(slot);
        }
    }
    CloseHandle(h);
    return NO_HANDLE;
}

// The longest path the system takes, in UTF-16 units with the zero: 32,767
// characters in the long form, a few more for its prefix.
constexpr unsigned LONG_PATH_SIZE = 32768 + 8;

// The path as the system's wide functions take it, converted from the OEM code
// page in which the tools hold it. A path that passes MAX_PATH, as given or in its
// full form, goes in the long form: "\\?\" and the full path ("\\?\UNC\" for a
// share), which the system takes up to 32,767 characters. Any other goes as it
// stands, so that its meaning (relative parts, device names such as NUL) stays
// the system's own. The text lasts until the next call; nullptr when the path
// cannot be converted or is too long.
const wchar_t *system_path(const char *path)
{
    static wchar_t wide[LONG_PATH_SIZE];
    static wchar_t full[LONG_PATH_SIZE];
    int given = MultiByteToWideChar(CP_OEMCP, 0, path, -1, wide, static_cast<int>(LONG_PATH_SIZE));
    if (given == 0)
        return nullptr;
    wchar_t *p = full + 8; // room for the prefix
    DWORD n = GetFullPathNameW(wide, LONG_PATH_SIZE - 8, p, nullptr);
    if (n == 0 || n >= LONG_PATH_SIZE - 8)
        return n == 0 ? wide : nullptr; // the system's own failure comes with the open
    if (n < MAX_PATH && given <= MAX_PATH)
        return wide;
    if (p[0] == '\\' && p[1] == '\\') {
        if (p[2] == '?' || p[2] == '.') // already the long form, or a device
            return p;
        p -= 6; // \\server\share becomes \\?\UNC\server\share
        const wchar_t unc[] = L"\\\\?\\UNC";
        for (unsigned i = 0; i < 7; ++i)
            p[i] = unc[i];
        return p;
    }
    p -= 4;
    p[0] = '\\';
    p[1] = '\\';
    p[2] = '?';
    p[3] = '\\';
    return p;
}
} // namespace

int sys_open_read(const char *path)
{
    const wchar_t *name = system_path(path);
    if (name == nullptr)
        return NO_HANDLE;
    return add_handle(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int sys_open_output(const char *path)
{
    // OPEN_ALWAYS leaves an existing file's attributes as they are (CREATE_ALWAYS
    // would replace them, and refuses hidden files). Others may read the file
    // while the run has it, not write it: an open that another run has for
    // writing fails, as on a DOS file server. The attribute test refuses a
    // read-only file also where the system would let its owner write it.
    const wchar_t *name = system_path(path);
    if (name == nullptr)
        return NO_HANDLE;
    DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return NO_HANDLE;
    HANDLE h = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return NO_HANDLE;
    // A device name such as NUL.MHS or CON.MHS names no file: output written
    // there would be lost or shown instead of kept.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return NO_HANDLE;
    }
    return add_handle(h);
}

bool sys_empty_file(int handle)
{
    HANDLE h = win_handle(handle);
    return SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           SetEndOfFile(h) != 0;
}

bool sys_same_file(int a, int b)
{
    BY_HANDLE_FILE_INFORMATION x, y;
    return GetFileInformationByHandle(win_handle(a), &x) != 0 &&
           GetFileInformationByHandle(win_handle(b), &y) != 0 &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

int sys_read(int handle, void *buf, unsigned n)
{
    DWORD count = 0;
    if (!ReadFile(win_handle(handle), buf, n, &count, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1; // the writer of a pipe has ended
    return static_cast<int>(count);
}

namespace {
bool reader_gone = false;
} // namespace

bool sys_write(int handle, const void *buf, unsigned n)
{
    // A pipe may take part of the bytes; the rest goes in the next call.
    const char *p = static_cast<const char *>(buf);
    HANDLE h = win_handle(handle);
    while (n > 0) {
        DWORD count = 0;
        BOOL written = WriteFile(h, p, n, &count, nullptr);
        if (!written || count == 0) {
            // Wine gives ERROR_PIPE_NOT_CONNECTED for a pipe whose reader has closed it.
            DWORD error = written ? 0 : GetLastError();
            reader_gone = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
                          error == ERROR_PIPE_NOT_CONNECTED;
            return false;
        }
        p += count;
        n -= static_cast<unsigned>(count);
    }
    return true;
}

bool sys_reader_gone()
{
    return reader_gone;
}

bool sys_close(int handle)
{
    // The system's handle is taken before its slot is freed: a freed slot names none.
    HANDLE h = win_handle(handle);
    unsigned slot = static_cast<unsigned>(handle - FIRST_FILE_HANDLE);
    if (slot < sizeof file_handles / sizeof file_handles[0])
        file_handles[slot] = nullptr;
    return CloseHandle(h) != 0;
}

unsigned long long sys_mappable_size(int handle)
{
    HANDLE h = win_handle(handle);
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart <= 0)
        return 0;
    return static_cast<unsigned long long>(size.QuadPart);
}

namespace {

// Where sys_guarded goes on when a view cannot be read; guarding while it runs.
// The compiler's own jump, which restores the stack and the frame and needs no
// C runtime.
void *guard_jump[5];
volatile bool guarding = false;

// Runs first for every exception: a byte of a view that cannot be read while
// guarding goes back into sys_guarded; anything else goes on to the system.
// Windows raises an in-page error there; Wine, when the host has shrunk the
// file, an access violation on reading.
LONG WINAPI page_fault(EXCEPTION_POINTERS *e)
{
    const EXCEPTION_RECORD *r = e->ExceptionRecord;
    bool unreadable = r->ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                      (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2 &&
                       r->ExceptionInformation[0] == 0);
    if (guarding && unreadable && r->NumberParameters >= 2 &&
        view_holds(reinterpret_cast<const void *>(r->ExceptionInformation[1]))) {
        guarding = false;
        __builtin_longjmp(guard_jump, 1);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

const unsigned char *sys_map(int handle, unsigned long long offset, unsigned n)
{
    if (!view_room() || n == 0)
        return nullptr;
    HANDLE mapping = CreateFileMappingW(win_handle(handle), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr)
        return nullptr;
    // The view keeps the mapping object alive.
    void *p = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                            static_cast<DWORD>(offset), n);
    CloseHandle(mapping);
    if (p == nullptr)
        return nullptr;
    const unsigned char *view = static_cast<const unsigned char *>(p);
    view_add(view, n);
    return view;
}

void sys_unmap(const unsigned char *view, unsigned)
{
    view_remove(view);
    UnmapViewOfFile(view);
}

bool sys_guarded(void (*work)(void *), void *arg)
{
    void *handler = AddVectoredExceptionHandler(1, page_fault);
    if (handler == nullptr) {
        work(arg); // unguarded, as without views
        return true;
    }
    volatile bool done = false;
    if (__builtin_setjmp(guard_jump) == 0) {
        guarding = true;
        work(arg);
        guarding = false;
        done = true;
    }
    RemoveVectoredExceptionHandler(handler);
    return done;
}

bool sys_is_char_device(int handle)
{
    return GetFileType(win_handle(handle)) == FILE_TYPE_CHAR;
}

void sys_drop_typed_line(int handle, bool)
{
    // The console hands over the line once Enter is pressed: the rest of it, its
    // CR LF included, is there to be read.
    HANDLE h = win_handle(handle);
    DWORD mode;
    if (GetConsoleMode(h, &mode) == 0)
        return;
    char c = 0;
    DWORD count = 0;
    while (c != '\n' && ReadFile(h, &c, 1, &count, nullptr) && count == 1) {
    }
}

int to_dos_code_page(const wchar_t *text, int length, char *out, int size)
{
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text, length, out, size, nullptr,
                                nullptr);
    if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) // UTF-8, which has no best fit
        n = WideCharToMultiByte(CP_OEMCP, 0, text, length, out, size, nullptr, nullptr);
    return n;
}

namespace {

// The environment in the DOS (OEM) code page, converted once: NAME=value
// entries, each ending with a zero byte, the block with an empty entry.
char *environment;

bool load_environment()
{
    wchar_t *wide = GetEnvironmentStringsW();
    if (wide == nullptr)
        return false;
    int length = 0;
    while (wide[length] != 0 || wide[length + 1] != 0)
        ++length;
    length += 2;
    int size = to_dos_code_page(wide, length, nullptr, 0);
    if (size > 0) {
        environment = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, static_cast<DWORD>(size)));
        if (environment != nullptr && to_dos_code_page(wide, length, environment, size) != size)
            environment = nullptr;
    }
    FreeEnvironmentStringsW(wide);
    return environment != nullptr;
}

} // namespace

// Windows matches variable names without regard to case, and cmd's SET keeps
// the case in which a name was typed.
const char *sys_getenv(const char *name)
{
    if (environment == nullptr && !load_environment())
        return nullptr;
    return find_variable(environment, name, true);
}

const char *sys_program_path()
{
    // Of any length the system allows, in the code page of the paths sys_open_read takes.
    static wchar_t wide[LONG_PATH_SIZE];
    static char path[LONG_PATH_SIZE * 3];
    DWORD length = GetModuleFileNameW(nullptr, wide, LONG_PATH_SIZE);
    if (length == 0 || length >= LONG_PATH_SIZE)
        return nullptr;
    return to_dos_code_page(wide, -1, path, sizeof path) == 0 ? nullptr : path;
}

void sys_exit(int status)
{
    ExitProcess(static_cast<UINT>(status));
}
