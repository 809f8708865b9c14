#include "FileIo.h"
#include "ReadBuffers.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "FilePaths.h"

namespace fileio {

using namespace detail;

namespace {

FileStamp StampFromStat(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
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

// ------------------------------------------------------------ temporary files

constexpr char kTempMark[] = ".tvkr-save-";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkostemp()

// The start of every temporary name of a save of the file called `base`.
std::string TempPrefix(const std::string& base) {
    std::string prefix = "." + base + kTempMark;
    if (prefix.size() + kTempRandom > NAME_MAX) prefix = "." + DigestHex(base) + kTempMark;
    return prefix;
}

bool IsTempName(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (char c : name.substr(prefix.size())) {
        if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// Removes the temporary file `name` if no writer holds it: its program was
// killed before it could rename or remove it.
void RemoveIfStale(int folderFd, const char* name) {
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folderFd, name, O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folderFd, name, O_WRONLY | flags);  // a write-only file's copy
    if (fd < 0) return;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && Flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
}

// Removes the temporary files of earlier saves of the same file that a killed
// program left behind in `folder`.
void RemoveStaleTemps(const std::string& folder, const std::string& prefix) {
    const int folderFd = ::open(FolderOrDot(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        if (IsTempName(e->d_name, prefix)) found.emplace_back(e->d_name);
    }
    for (const std::string& name : found) RemoveIfStale(folderFd, name.c_str());
    ::closedir(dir);
}

// True while `path` names the file `file`.
bool Names(const std::string& path, const struct stat& file) {
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 && SameFile(named, file);
}

// Takes the lock on `lockFd`, an open file of the temporary file `file` at
// `path`; false unless the name still gives that file once the lock holds.
bool LockTemp(int lockFd, const std::string& path, const struct stat& file) {
    struct stat locked {};
    // Where the file system has no locks, no cleaner can take them either.
    const bool held = Flock(lockFd, LOCK_EX) == 0 || errno == ENOLCK || errno == EOPNOTSUPP;
    return held && ::fstat(lockFd, &locked) == 0 && SameFile(locked, file) && Names(path, file);
}

// Creates a temporary file from `pattern` (ending in XXXXXX) and takes the
// lock that keeps cleaners away from it. The lock is taken on a second open
// file (`lockFd`), so that the written file can be closed, and its errors
// seen, before the rename while the lock still holds. A cleaner may remove the
// new file between its creation and the lock: then another one is made.
bool CreateLockedTemp(const std::string& pattern, std::string& name, int& fd, int& lockFd) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string made = pattern;
        const int f = ::mkostemp(made.data(), O_CLOEXEC);
        if (f < 0) return false;
        struct stat own {};
        const int l = ::fstat(f, &own) == 0 ? ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (l >= 0 && LockTemp(l, made, own)) {
            name = std::move(made);
            fd = f;
            lockFd = l;
            return true;
        }
        // Taken away by a cleaner: try again. Else the name is still ours to
        // remove, and trying again would fail the same way.
        const bool taken = own.st_ino != 0 && !Names(made, own);
        if (!taken) ::unlink(made.c_str());
        ::close(f);
        if (l >= 0) ::close(l);
        if (!taken) return false;
    }
    return false;
}

constexpr char kAccessAcl[] = "system.posix_acl_access";

// Reads an extended attribute through `get` (a getxattr() call for
// value and size): `present` is false where the file has none, or its file
// system has none at all. False on any other error.
template <class Get>
bool ReadXattr(Get get, std::vector<char>& value, bool& present) {
    present = false;
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return errno == ENODATA || errno == ENOTSUP;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = size > 0 ? get(value.data(), value.size()) : 0;
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            present = true;
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
}

// Copies the extended attributes of the file `from` (POSIX ACLs are among
// them) to the open file `to`. True when all were copied, or the file system
// has none.
bool CopyXattrs(const std::string& from, int to) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        names.resize(static_cast<size_t>(size));
        const ssize_t got = size > 0 ? ::llistxattr(from.c_str(), names.data(), names.size()) : 0;
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        bool present = false;
        if (!ReadXattr([&](void* v, size_t n) { return ::lgetxattr(from.c_str(), name, v, n); }, value, present)) {
            return false;
        }
        // One removed meanwhile is not there to copy.
        if (!present && errno != ENODATA) return false;
        if (present && ::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

bool ReadAccessAcl(const std::string& path, std::vector<char>& acl, bool& present) {
    return ReadXattr([&](void* v, size_t n) { return ::lgetxattr(path.c_str(), kAccessAcl, v, n); }, acl, present);
}

bool ReadAccessAcl(int fd, std::vector<char>& acl, bool& present) {
    return ReadXattr([&](void* v, size_t n) { return ::fgetxattr(fd, kAccessAcl, v, n); }, acl, present);
}

// Makes the temporary file `fd` what the old file `old` at `path` is: owner,
// group, extended attributes, ACL and mode. False when any of it cannot be
// carried over; then only writing the old file in place keeps it what it is.
bool CarryOver(int fd, const std::string& path, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // Giving a file away takes root; a group takes membership of it.
    if (st.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0) return false;
    if (st.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
    std::vector<char> oldAcl, newAcl;
    bool oldHasAcl = false, newHasAcl = false;
    if (!ReadAccessAcl(path, oldAcl, oldHasAcl) || !CopyXattrs(path, fd)) return false;
    // A folder's default ACL is given to every file made in it, the temporary
    // one too: a file that had no ACL must not gain one, nor the readers it
    // names.
    if (!oldHasAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    // After the owners: a change of owner drops set-user-ID and set-group-ID.
    // After the ACL: setting or removing one bends the group bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
    // Some file systems accept what they cannot keep.
    return ::fstat(fd, &st) == 0 && st.st_uid == old.st_uid && st.st_gid == old.st_gid &&
           (st.st_mode & 07777) == (old.st_mode & 07777) && ReadAccessAcl(fd, newAcl, newHasAcl) &&
           newHasAcl == oldHasAcl && newAcl == oldAcl;
}

// Syncs the folder entry of a renamed file. File systems that cannot sync a
// folder say so with EINVAL and the like; that is no failure of the save.
bool SyncFolder(const std::string& folder) {
    const int fd = ::open(FolderOrDot(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // a folder that can be written but not read
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EBADF;
    ::close(fd);
    return ok;
}

// Writes `bytes` over the open file from its start and cuts it there.
bool Overwrite(int fd, std::string_view bytes, bool sync) {
    return PWriteAll(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           (!sync || ::fsync(fd) == 0);
}

}  // namespace

// ------------------------------------------------------------ stamps and reads

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileStamp();
    return StampFromStat(st);
}

namespace {

// Opens the regular file at `path` for reading, with its size and stamp; the
// descriptor, or -1.
int OpenRegular(const std::string& path, size_t& size, FileStamp& stamp) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be
    // refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    stamp = StampFromStat(st);
    return fd;
}

// Reads the whole regular file at `path` into `buffer`: Reserve(n) makes room
// for n bytes keeping the first `used`, Data() is where they go.
template <class Buffer>
bool ReadAll(const std::string& path, Buffer& buffer, size_t& size, FileStamp* stamp) {
    size_t fileSize = 0;
    FileStamp opened;
    const int fd = OpenRegular(path, fileSize, opened);
    if (fd < 0) return false;
    // Sized from the file, one byte more to see the end at once; grown in
    // case the file grew meanwhile.
    size_t capacity = fileSize + 1;
    bool ok = buffer.Reserve(capacity, 0);
    size_t used = 0;
    while (ok) {
        if (used == capacity && !(ok = buffer.Reserve(capacity *= 2, used))) break;
        const ssize_t r = ::read(fd, buffer.Data() + used, capacity - used);
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        used += static_cast<size_t>(r);
    }
    ::close(fd);
    size = ok ? used : 0;
    if (ok && stamp) *stamp = opened;
    return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, FileStamp* stamp) {
    detail::StringBuffer buffer{out};
    size_t size = 0;
    const bool ok = ReadAll(path, buffer, size, stamp);
    out.resize(size);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::shared_ptr<char[]>& out, size_t& size, FileStamp* stamp) {
    detail::RawBuffer buffer{out};
    if (ReadAll(path, buffer, size, stamp)) return true;
    out.reset();
    return false;
}

// ------------------------------------------------------------- PieceReader

PieceReader::~PieceReader() {
    if (m_fd >= 0) ::close(m_fd);
}

bool PieceReader::Open(const std::string& path) {
    m_fd = OpenRegular(path, m_size, m_stamp);
    if (m_fd < 0) return false;
    // One byte more, to see at once whether the file has grown.
    m_buffer.reset(new (std::nothrow) char[m_size + 1]);
    return m_buffer != nullptr;
}

size_t PieceReader::ReadTo(size_t want, bool& all) {
    want = std::min(want, m_size);
    while (!m_ended && m_read < want) {
        const ssize_t r = ::read(m_fd, m_buffer.get() + m_read, want - m_read);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            m_failed = r < 0;
            m_ended = true;
        } else {
            m_read += static_cast<size_t>(r);
        }
    }
    if (!m_ended && m_read == m_size) {
        // The end, unless the file has grown: one byte more is one too many.
        ssize_t r;
        while ((r = ::read(m_fd, m_buffer.get() + m_read, 1)) < 0 && errno == EINTR) {
        }
        m_failed = r != 0;
        m_ended = true;
    }
    all = m_ended;
    return m_read;
}

// ------------------------------------------------------------ ReplacementFile

ReplacementFile::ReplacementFile(const std::string& path, KeepCopyFn keepCopy) : m_keepCopy(std::move(keepCopy)) {
    m_target = ResolveLinks(path);
    std::string base;
    SplitPath(m_target, m_folder, base);
    if (!IsFileName(base)) return;

    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return;
    // What may not be written in place may not be replaced either. A file
    // with no write bit at all was made read-only on purpose: root, whom the
    // access check lets through, leaves it alone too.
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)) {
        return;
    }

    const std::string prefix = TempPrefix(base);
    RemoveStaleTemps(m_folder, prefix);
    // A rename would split the hard links.
    if (exists && old.st_nlink != 1) {
        StartInPlace();
        return;
    }
    if (!CreateLockedTemp(m_folder + prefix + "XXXXXX", m_temp, m_fd, m_lockFd)) {
        // A folder the user cannot write: the file itself still can be.
        if (exists) StartInPlace();
        return;
    }
    m_mode = exists ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
    const bool same = exists ? CarryOver(m_fd, m_target, old) : ::fchmod(m_fd, m_mode) == 0;
    if (!same) {
        Discard();
        if (exists) StartInPlace();
        return;
    }
    m_method = ReplaceMethod::Rename;
    m_ok = true;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::StartInPlace() {
    m_method = ReplaceMethod::InPlace;
    m_ok = true;
}

void ReplacementFile::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    // Removed before the lock goes, so no cleaner ever sees it unlocked.
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_fd = -1;
    m_lockFd = -1;
    m_temp.clear();
    std::string().swap(m_pending);
    m_ok = false;
}

bool ReplacementFile::Write(std::string_view bytes) {
    if (!m_ok) return false;
    bool ok = true;
    if (m_method == ReplaceMethod::Rename) {
        ok = WriteAll(m_fd, bytes.data(), bytes.size());
    } else {
        // Collected, so that the file is untouched if the writer gives up.
        try {
            m_pending.append(bytes);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) Discard();
    return ok;
}

bool ReplacementFile::CommitRename(bool sync, const std::function<void()>& beforeRename) {
    // Writing drops set-user-ID and set-group-ID where the writer is not
    // root: the mode is set again after the last write.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return false;
    if ((st.st_mode & 07777) != m_mode && (::fchmod(m_fd, m_mode) != 0 || ::fstat(m_fd, &st) != 0)) return false;
    if (sync && ::fsync(m_fd) != 0) return false;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return false;
    if (beforeRename) beforeRename();
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return false;
    m_temp.clear();  // the name is the target's now
    // The lock's open file is the renamed file: its stamp as the rename left
    // it (a rename changes the file's change time on most file systems).
    if (::fstat(m_lockFd, &st) != 0) return false;
    m_written = StampFromStat(st);
    // Without this the rename may be lost on a power cut, though reported.
    return !sync || SyncFolder(m_folder);
}

bool ReplacementFile::CommitInPlace(bool sync) {
    std::string old;
    if (!ReadWholeFile(m_target, old)) return false;
    if (m_keepCopy && !m_keepCopy(m_target)) return false;
    // No O_CREAT or O_TRUNC: the file is cut only once the new bytes are in.
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        ok = Overwrite(fd, m_pending, sync) && ::fstat(fd, &st) == 0;
        if (!ok) Overwrite(fd, old, sync);  // best effort: the old bytes back
    }
    if (ok) m_written = StampFromStat(st);
    return ::close(fd) == 0 && ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

bool LinkFile(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()) == 0; }

namespace {

// Copies all of `in` to `out` from their starts: a clone of its blocks where
// the file system shares them, else a copy inside the kernel, else pieces.
bool CopyContents(int in, int out) {
    if (::ioctl(out, FICLONE, in) == 0) return true;
    off_t inAt = 0, outAt = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, size_t{1} << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // Not across these file systems (or not in this kernel): by hand, from
        // where it stopped.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    static constexpr size_t kPiece = size_t{1} << 20;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
    if (!piece) return false;
    for (;;) {
        const ssize_t r = ::pread(in, piece.get(), kPiece, inAt);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        if (!PWriteAll(out, std::string_view(piece.get(), static_cast<size_t>(r)), outAt)) return false;
        inAt += r;
        outAt += r;
    }
}

}  // namespace

bool CopyToPrivateFile(const std::string& from, const std::string& to) {
    size_t size = 0;
    FileStamp stamp;
    const int in = OpenRegular(from, size, stamp);
    if (in < 0) return false;
    std::string folder, base;
    SplitPath(to, folder, base);
    // Filled under a hidden name and renamed when whole.
    std::string temp = folder + "." + base + ".part-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    bool ok = out >= 0 && ::fchmod(out, 0600) == 0 && CopyContents(in, out) && ::fsync(out) == 0;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ::close(in);
    ok = ok && ::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok && out >= 0) ::unlink(temp.c_str());
    return ok;
}

bool MakePrivateNow(const std::string& path) {
    return ::chmod(path.c_str(), 0600) == 0 && ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0;
}

}  // namespace fileio
