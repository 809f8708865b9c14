#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fileio {
namespace {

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

// The process umask, read without changing it where the system tells it, so
// that no other thread ever sees a umask of 0.
mode_t CurrentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
}

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

bool ReadWholeFile(const std::string& path, std::string& out, FileStamp* stamp) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Sized from the file, then read until the end in case it grew.
    size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
    out.resize(capacity);
    size_t used = 0;
    bool ok = true;
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);
        const ssize_t r = ::read(fd, out.data() + used, out.size() - used);
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        used += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(ok ? used : 0);
    return ok;
}

ReplacementFile::ReplacementFile(const std::string& path, KeepCopyFn keepCopy) : m_keepCopy(std::move(keepCopy)) {
    if (path.empty()) return;

    // Through a symbolic link the file it names is replaced; the link stays.
    m_target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    const bool exists = ::stat(m_target.c_str(), &st) == 0;

    const size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return;
    m_fd = fd;
    m_temp = std::move(temp);

    bool ok = true;
    if (exists) {
        // Keep the owner where we may (as root); a failure here is harmless.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) { /* keep ours */ }
        }
        ok = ::fchmod(m_fd, st.st_mode & 07777) == 0;
    } else {
        ok = ::fchmod(m_fd, 0666 & ~CurrentUmask()) == 0;
    }
    if (!ok) Discard();
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
    if (m_fd < 0) return;
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    m_fd = -1;
}

bool ReplacementFile::Ok() const { return m_fd >= 0; }

bool ReplacementFile::Write(std::string_view bytes) {
    if (m_fd < 0) return false;
    if (WriteAll(m_fd, bytes.data(), bytes.size())) return true;
    Discard();
    return false;
}

bool ReplacementFile::Commit(bool sync) {
    if (m_fd < 0) return false;
    bool ok = !sync || ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok) ok = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok) ::unlink(m_temp.c_str());
    if (ok) m_written = StampOf(m_target);
    return ok;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync) {
    ReplacementFile file(path);
    return file.Write(bytes) && file.Commit(sync);
}

void AppendTextCrLf(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
}

// Stand-in until the claim is built.
FileClaim::FileClaim(FileClaim&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}
FileClaim::Result FileClaim::Claim(const std::string&, const std::string&) { return Result::Unavailable; }
void FileClaim::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
std::string FileClaim::DefaultLockFolder() { return std::string(); }

}  // namespace fileio
