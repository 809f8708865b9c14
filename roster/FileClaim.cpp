#include "FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "FilePaths.h"

namespace fileio {

using namespace detail;

namespace {

// `path` made absolute against the working folder, with ".", ".." and
// repeated slashes taken out by their text.
std::string AbsoluteLexical(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::error_code ec;
        full = std::filesystem::current_path(ec).string() + "/" + full;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts) normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

bool RealPath(const std::string& path, std::string& real) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    real = resolved;
    std::free(resolved);
    return true;
}

// The full path a claim on `path` is keyed by: the same for every spelling of
// the name and every link to the file. A file that does not exist yet is
// keyed as it will be once a save has created it (the file a dangling link
// names, in its folder's real path).
std::string ClaimKey(const std::string& path) {
    std::string real;
    if (RealPath(path, real)) return real;
    std::string target = ResolveLinks(path);
    if (target.empty()) target = path;
    std::string folder, base;
    SplitPath(target, folder, base);
    if (IsFileName(base) && RealPath(FolderOrDot(folder), real)) return JoinPath(real, base);
    return AbsoluteLexical(target);
}

// Opens the folder of the lock files, creating it and its missing parents
// private to the user. -1 unless it is a folder (not a link to one) that the
// user owns: in anyone else's folder the locks could be taken away.
int OpenLockFolder(const std::string& lockFolder) {
    if (lockFolder.empty()) return -1;
    const std::string folder = WithoutTrailingSlashes(lockFolder);
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Locks the lock file `name` in the open lock folder, made where it is
// missing. A claim that is let go removes its lock file while still holding
// it, so a lock taken on an open file that the name no longer gives counts
// for nothing: the name is opened again.
FileClaim::Result LockIn(int folderFd, const std::string& name, int& fd) {
    fd = -1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int f = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (f < 0) return FileClaim::Result::Unavailable;
        struct stat held {}, named {};
        if (::fstat(f, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(f);
            return FileClaim::Result::Unavailable;
        }
        if (Flock(f, LOCK_EX | LOCK_NB) != 0) {
            const bool elsewhere = errno == EWOULDBLOCK;
            ::close(f);
            return elsewhere ? FileClaim::Result::HeldElsewhere : FileClaim::Result::Unavailable;
        }
        if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
            fd = f;
            return FileClaim::Result::Claimed;
        }
        ::close(f);
    }
    return FileClaim::Result::Unavailable;
}

// The key of the file itself; never a path, which starts with '/'.
std::string FileKey(const struct stat& st) {
    return "inode " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

}  // namespace

FileClaim::FileClaim(FileClaim&& other) noexcept { *this = std::move(other); }

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_name = std::exchange(other.m_name, Lock());
        m_file = std::exchange(other.m_file, Lock());
        m_lockFolder = std::move(other.m_lockFolder);
        m_pid = other.m_pid;
    }
    return *this;
}

FileClaim::Result FileClaim::Take(int folderFd, const std::string& key, const std::string& note, Lock& lock) const {
    const std::string name = DigestHex(key) + ".lock";
    int fd = -1;
    const Result result = LockIn(folderFd, name, fd);
    if (result != Result::Claimed) return result;
    lock.fd = fd;
    lock.path = JoinPath(WithoutTrailingSlashes(m_lockFolder), name);
    lock.key = key;
    // Who holds it, for people who look; the lock is what counts.
    const std::string text = std::to_string(m_pid) + "\n" + note + "\n";
    if (::ftruncate(fd, 0) == 0) PWriteAll(fd, text, 0);
    return Result::Claimed;
}

void FileClaim::Drop(Lock& lock) const {
    if (lock.fd < 0) return;
    // Removed while still locked (see LockIn); not by a forked child, which
    // shares the lock with the program that holds it.
    struct stat held {}, named {};
    if (m_pid == ::getpid() && ::fstat(lock.fd, &held) == 0 && ::lstat(lock.path.c_str(), &named) == 0 &&
        SameFile(held, named)) {
        ::unlink(lock.path.c_str());
    }
    ::close(lock.fd);
    lock = Lock();
}

FileClaim::Result FileClaim::Claim(const std::string& path, const std::string& lockFolder) {
    Release();
    const int folderFd = OpenLockFolder(lockFolder);
    if (folderFd < 0) return Result::Unavailable;
    m_lockFolder = lockFolder;
    m_pid = ::getpid();
    const std::string key = ClaimKey(path);
    Result result = Take(folderFd, key, key, m_name);
    // The file's own key is checked against the file once it is locked: a
    // copy saving the file by rename takes the new inode's key before it lets
    // the old one go, so a key that still names the file is the right one.
    struct stat st {}, now {};
    for (int attempt = 0; result == Result::Claimed && ::stat(path.c_str(), &st) == 0; ++attempt) {
        if (attempt == 10) {
            result = Result::Unavailable;  // replaced over and over
            break;
        }
        result = Take(folderFd, FileKey(st), FileKey(st) + "\n" + key, m_file);
        if (result == Result::Claimed && ::stat(path.c_str(), &now) == 0 && SameFile(st, now)) break;
        Drop(m_file);
    }
    ::close(folderFd);
    if (result != Result::Claimed) Release();
    return result;
}

bool FileClaim::Follow(const std::string& path) {
    if (!Holds()) return false;
    const int folderFd = OpenLockFolder(m_lockFolder);
    if (folderFd < 0) return false;
    const std::string key = ClaimKey(path);
    struct stat st {};
    const bool ok = MoveTo(folderFd, key, key, m_name) && ::stat(path.c_str(), &st) == 0 &&
                    MoveTo(folderFd, FileKey(st), FileKey(st) + "\n" + key, m_file);
    ::close(folderFd);
    return ok;
}

void FileClaim::Release() {
    Drop(m_file);
    Drop(m_name);
}

std::string FileClaim::DefaultLockFolder() {
    // The runtime folder is the user's own and emptied at logout; a relative
    // path there is to be ignored.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        return JoinPath(WithoutTrailingSlashes(runtime), "tvkr");
    }
    std::error_code ec;
    std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec || temp.empty()) temp = "/tmp";
    return JoinPath(WithoutTrailingSlashes(temp), "tvkr-" + std::to_string(::geteuid()));
}

}  // namespace fileio
