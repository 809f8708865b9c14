// The file-system helpers of FilePaths.h on Windows: descriptors are the C
// runtime's, over the system's handles; both '/' and '\\' separate folders.
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FilePaths.h"
#include "WinPath.h"

namespace fileio::detail {

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

bool WriteAll(int fd, const char* p, size_t n) {
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    while (n > 0) {
        DWORD written = 0;
        const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        if (!::WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        n -= written;
    }
    return true;
}

bool PWriteAll(int fd, std::string_view bytes, off_t offset) {
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && WriteAll(fd, bytes.data(), bytes.size());
}

// flock()'s operations as Linux numbers them, over LockFileEx.
int Flock(int fd, int operation) {
    constexpr int kShared = 1, kExclusive = 2, kNoWait = 4, kUnlock = 8;
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    OVERLAPPED at{};
    if (operation & kUnlock) return ::UnlockFileEx(h, 0, 1, 0, &at) ? 0 : -1;
    DWORD flags = (operation & kExclusive) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (operation & kNoWait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    (void)kShared;
    return ::LockFileEx(h, flags, 0, 1, 0, &at) ? 0 : -1;
}

std::string DigestHex(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// The C runtime has no inode numbers: this never sees two names as one file.
// The Windows code compares volume serial and file index instead.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ino != 0;
}

void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    const size_t slash = path.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFileName(const std::string& base) { return !base.empty() && base != "." && base != ".."; }

std::string FolderOrDot(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == ':')) path.pop_back();
    return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::string HomeFolder() {
    return win::EnvFolder(L"USERPROFILE");
}

// Symbolic links in the last component, one at a time, as on other systems;
// junctions and other reparse points are files to write through in place.
std::string ResolveLinks(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMaxHops = 40;
    std::string current = path;
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        std::error_code ec;
        const fs::path p = fs::u8path(current);
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return current;
        const fs::path text = fs::read_symlink(p, ec);
        if (ec) return current;
        if (text.empty()) return {};
        const auto u8 = (text.is_absolute() ? text : p.parent_path() / text).u8string();
        current.assign(u8.begin(), u8.end());
    }
    return {};
}

}  // namespace fileio::detail
