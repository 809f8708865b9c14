#include "FilePaths.h"

#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fileio::detail {

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool PWriteAll(int fd, std::string_view bytes, off_t offset) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}

// flock() that waits through signals.
int Flock(int fd, int operation) {
    int rc;
    while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return rc;
}

// FNV-1a, 64 bits, as 16 hex digits: short fixed-length names for the lock
// files and for temporary names that the file's own name would make too long.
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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Splits `path` into its folder (with the trailing '/', empty for a bare
// name) and its last component.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that can be a file in a folder (not "", "." or "..").
bool IsFileName(const std::string& base) { return !base.empty() && base != "." && base != ".."; }

std::string FolderOrDot(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

// ------------------------------------------------------------ symbolic links

// The text of the symbolic link `path`; false when it cannot be read.
bool ReadLink(const std::string& path, std::string& text) {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buf.size()) {
            text.assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// The file `path` names through symbolic links in its last component. They
// are followed one at a time (realpath() would stop at a link to a file that
// does not exist yet, and the save would then put a file in the link's
// place); a relative link is read against the link's folder. Empty when the
// links loop or nest deeper than the system would follow them.
std::string ResolveLinks(const std::string& path) {
    constexpr int kMaxHops = 40;
    std::string current = path;
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        struct stat st {};
        std::string text;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !ReadLink(current, text)) return current;
        if (text.empty()) return {};
        if (text[0] == '/') {
            current = std::move(text);
        } else {
            std::string folder, base;
            SplitPath(current, folder, base);
            current = folder + text;
        }
    }
    return {};
}

}  // namespace fileio::detail
