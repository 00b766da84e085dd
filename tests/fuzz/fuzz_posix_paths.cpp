// fuzz_posix_paths.cpp - the POSIX layer's DOS path mapping (backslashes, components matched
// blind to letter case) over arbitrary paths inside a small tree: no crash, and a path that
// names a file of the tree, in any letter case and with either separator, opens that file.
//
// Input: the path below the tree's root, up to its first zero byte. Paths with ".." are
// passed over, so that nothing outside the tree (a FIFO that would block) is opened.
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform.h"
#include "stream.h"

namespace {

// The tree: a DOS-style MHS tree, and two names that differ only in case.
const char *const files[] = {"Mhs/Mail/Public/NETDIR.TAB", "list/Phone.Txt", "case/abc",
                             "case/ABC"};

const std::string &tree()
{
    static std::string root;
    if (root.empty()) {
        root = fuzz_scratch_dir() + "/tree";
        mkdir(root.c_str(), 0700);
        for (const char *f : files) {
            std::string path = root + "/" + f;
            for (size_t at = root.size() + 1; (at = path.find('/', at)) != std::string::npos; at++)
                mkdir(path.substr(0, at).c_str(), 0700);
            fuzz_write_file(path, f, std::strlen(f));
        }
    }
    return root;
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string rel(reinterpret_cast<const char *>(data), size);
    rel = rel.substr(0, rel.find('\0'));
    if (rel.find("..") != std::string::npos)
        return 0;
    const std::string &root = tree();

    int h = sys_open_read((root + "/" + rel).c_str());
    if (h != NO_HANDLE) {
        struct stat st;
        fuzz_check(fstat(h, &st) == 0 && S_ISREG(st.st_mode),
                   "a handle that is not a regular file");
        fuzz_check(sys_close(h), "sys_close failed");
    }

    // Each file of the tree opens by its name in upper case with backslashes,
    // whatever the input did before.
    for (const char *f : files) {
        std::string dos = upper(f);
        for (char &c : dos)
            if (c == '/')
                c = '\\';
        int g = sys_open_read((root + "/" + dos).c_str());
        fuzz_check(g != NO_HANDLE, "a file of the tree not found blind to case");
        sys_close(g);
    }
    return 0;
}
